# The race benchmarks load the sample packs with the in-game loader and reuse the
# game-world fixture of the tests.
if(NOT TARGET pelmar_bench_flow_support)
  add_library(pelmar_bench_flow_support INTERFACE)
  target_include_directories(pelmar_bench_flow_support INTERFACE "${PROJECT_SOURCE_DIR}/tests")
endif()
set(BENCH_DEPS pelmar_game_flow_loaders pelmar_game_players pelmar_game_race pelmar_win_core pelmar_bench_flow_support)
