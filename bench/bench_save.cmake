set(BENCH_DEPS pelmar_engine_core ZLIB::ZLIB)
