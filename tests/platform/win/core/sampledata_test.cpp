// The sample data set the build packs into <build>/run: mounted as the game
// mounts it, its compiled version script runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "platform/win/core/filemanager.h"

TEST(sampleDataTest, VersionScriptRunsFromTheBuiltPacks) {
  // The build tree: from the environment, else four folders above this
  // test program (<build>/tests/platform/win/core/<program>).
  const char* env = std::getenv("PELMAR_BINARY_DIR");
  std::filesystem::path build = env ? std::filesystem::path(env)
                                    : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../../..";
  std::string run = (build / "run").lexically_normal().string();
  if (!std::filesystem::exists(run + "/vfs.zip")) GTEST_SKIP() << "sample data not built";
  char old[4096];
  ASSERT_NE(nullptr, getcwd(old, sizeof old));
  ASSERT_EQ(0, chdir(run.c_str()));
  {
    wsFileManager fm;
    ASSERT_TRUE(fm.initDataRoot()) << fm.getErrorText();
    ASSERT_TRUE(fm.mountPacks()) << fm.getErrorText();
    elScriptContext::initPool();
    elSSP<elScriptContext> ctx = elScriptContext::create(elResource("version"));
    const char* version = ctx->getVersion();
    ASSERT_NE(nullptr, version);
    EXPECT_STREQ("0.1.0", version);
  }
  ASSERT_EQ(0, chdir(old));
}
