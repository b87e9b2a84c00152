set(BENCH_DEPS pelmar_win_graphics)
