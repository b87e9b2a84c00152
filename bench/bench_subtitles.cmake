set(BENCH_DEPS pelmar_game_audio)
