// Entry point of every unit-test program: puts the process into the headless
// environment the suites expect (no display, no sound device, a private save
// folder, no dialogs), then runs GoogleTest. Values already set by the caller
// are kept, so a developer can still point a run at a real display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Leaks are faults. Test files that open a GL window define their own options,
// since the GL driver keeps process-lifetime allocations that are not ours.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1";
}

namespace {

// Narrows the filter to the cases defined in `file`: false when there are none.
bool selectSourceFile(const std::string& file) {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  std::string names;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      const std::string at = info.file() ? info.file() : "";
      if (at != file && (at.size() <= file.size() || at.compare(at.size() - file.size(), file.size(), file) != 0 ||
                         at[at.size() - file.size() - 1] != '/'))
        continue;
      names += names.empty() ? "" : ":";
      names += std::string(suite.name()) + "." + info.name();
    }
  }
  if (names.empty()) return false;
  // A filter the caller gives picks the cases itself.
  if (std::string(GTEST_FLAG_GET(filter)) == "*") GTEST_FLAG_SET(filter, names);
  return true;
}

}  // namespace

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
  // A test program holds the test files of one folder; --pelmar_source=<file>
  // (its path from the source root) runs the cases of that file only.
  const std::string flag = "--pelmar_source=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(flag, 0) != 0) continue;
    const std::string file = arg.substr(flag.size());
    if (!selectSourceFile(file)) {
      std::fprintf(stderr, "no test cases from %s in this program\n", file.c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
