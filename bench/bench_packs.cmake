set(BENCH_DEPS pelmar_win_core pelmar_tools)
