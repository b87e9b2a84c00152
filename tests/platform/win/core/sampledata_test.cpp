// The sample data set the build packs into <build>/run: mounted as the game
// mounts it, its compiled version script runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <minizip/unzip.h>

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

// Every member of the built pack opens and reads whole through the file manager,
// by the name the zip directory gives it: a file the game finds with `exists`
// must never then be reported missing when it is opened.
TEST(sampleDataTest, EveryPackMemberOpensAndReadsWhole) {
  const char* env = std::getenv("PELMAR_BINARY_DIR");
  std::filesystem::path build = env ? std::filesystem::path(env)
                                    : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../../..";
  std::string run = (build / "run").lexically_normal().string();
  if (!std::filesystem::exists(run + "/vfs.zip")) GTEST_SKIP() << "sample data not built";
  std::vector<std::pair<std::string, uint64_t>> members;
  {
    unzFile zip = unzOpen64((run + "/vfs.zip").c_str());
    ASSERT_NE(nullptr, zip);
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
      char name[512];
      unz_file_info64 info{};
      ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0));
      members.emplace_back(name, info.uncompressed_size);
    }
    unzClose(zip);
  }
  ASSERT_GT(members.size(), 100u);
  char old[4096];
  ASSERT_NE(nullptr, getcwd(old, sizeof old));
  ASSERT_EQ(0, chdir(run.c_str()));
  {
    wsFileManager fm;
    ASSERT_TRUE(fm.initDataRoot()) << fm.getErrorText();
    ASSERT_TRUE(fm.mountPacks()) << fm.getErrorText();
    for (const auto& [name, size] : members) {
      EXPECT_TRUE(fm.exists(name.c_str())) << name;
      elSSP<elFile> file = fm.open(name.c_str(), 1);
      ASSERT_TRUE(file && file->isOpen()) << name << " exists but does not open";
      std::vector<uint8_t> bytes(size + 1);
      EXPECT_EQ(int32_t(size), file->read(bytes.data(), uint32_t(size))) << name;
      file->close();
    }
  }
  ASSERT_EQ(0, chdir(old));
}
