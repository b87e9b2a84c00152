set(BENCH_DEPS pelmar_win_visual pelmar_tools)
