// Entry point of every unit-test program: puts the process into the headless
// environment the suites expect (no display, no sound device, a private save
// folder, no dialogs), then runs GoogleTest. Values already set by the caller
// are kept, so a developer can still point a run at a real display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Leaks are faults. Test files that open a GL window define their own options,
// since the GL driver keeps process-lifetime allocations that are not ours.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1";
}

int main(int argc, char** argv) {
  const std::string binary = PELMAR_TEST_BINARY_DIR;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("PELMAR_NO_DIALOGS", "1", 0);
  ::setenv("PELMAR_SOURCE_DIR", PELMAR_TEST_SOURCE_DIR, 0);
  ::setenv("PELMAR_BINARY_DIR", binary.c_str(), 0);
  ::setenv("XDG_DATA_HOME", (binary + "/test-home/data").c_str(), 0);
  ::setenv("XDG_CONFIG_HOME", (binary + "/test-home/config").c_str(), 0);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
