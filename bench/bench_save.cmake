set(BENCH_DEPS pelmar_engine_core pelmar_game_save pelmar_win_core ZLIB::ZLIB)
