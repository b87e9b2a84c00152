set(BENCH_DEPS pelmar_game_level pelmar_tools)
