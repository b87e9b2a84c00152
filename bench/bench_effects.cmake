set(BENCH_DEPS pelmar_win_effects)
