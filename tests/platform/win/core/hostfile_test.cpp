// Host files of captures: made or emptied by mode 4 through "hst:", opened
// again for reading, positioned past 4 GB, and sized only up to 0x7FFFFFFE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "packfixture.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/core/hostfile.h"

namespace fs = std::filesystem;

namespace {

// Runs each test with the working directory inside a fresh temporary folder, so relative host
// paths land there. TearDown restores the previous directory before the folder member is destroyed
// and removed.
class hostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(dir.path);
  }
  void TearDown() override { fs::current_path(previous); }
  tempFolder dir;
  fs::path previous;
};

}  // namespace

TEST_F(hostFileTest, ModeFourMakesOrEmptiesAndOtherModesRead) {
  wsFileManager fm;
  // Gives the file prior contents, so emptying it in mode 4 can be seen.
  std::ofstream("old.bmp") << "previous contents";
  {
    // Both writing handles are released at the closing brace, before the file is opened again for
    // reading.
    elSSP<elFile> f = fm.open("hst:old.bmp", kOpenHostForWriting);
    ASSERT_TRUE(f.get());
    EXPECT_EQ(0u, f->size()) << "emptied";
    EXPECT_EQ(3, f->write("new", 3));
    // The prefix is accepted in upper case too.
    elSSP<elFile> made = fm.open("HST:made.bin", kOpenHostForWriting);
    ASSERT_TRUE(made.get());
    EXPECT_TRUE(fs::exists("made.bin"));
  }
  elSSP<elFile> r = fm.open("hst:old.bmp", 0);
  ASSERT_TRUE(r.get());
  char buf[8] = {};
  EXPECT_EQ(3, r->read(buf, 8));
  EXPECT_STREQ("new", buf);
  EXPECT_EQ(-1, r->write("x", 1)) << "read only";
  EXPECT_FALSE(fm.open("hst:missing.bmp", 0).get());
  // Only files in the working directory or below it.
  for (const char* bad : {"hst:/tmp/escape.bmp", "hst:../escape.bmp", "hst:a/../../escape.bmp", "hst:", "hst:..\\x"})
    EXPECT_FALSE(fm.open(bad, kOpenHostForWriting).get()) << bad;
  // None of the rejected paths left a file outside the working directory.
  EXPECT_FALSE(fs::exists("../escape.bmp"));
}

TEST_F(hostFileTest, ReopenReadsTheSameFileWithItsOwnPosition) {
  wsHostFile w("shared.bin", wsHostFile::Mode::create);
  ASSERT_TRUE(w.isOpen());
  ASSERT_EQ(6, w.write("abcdef", 6));
  // Each reopened handle has its own position and cannot write: a seeks to 2 and reads "cde",
  // while b starts at 0 and reads "abc".
  elSSP<wsHostFile> a = w.reopen(), b = w.reopen();
  ASSERT_TRUE(a.get() && b.get());
  char x[4] = {}, y[4] = {};
  ASSERT_TRUE(a->seekTo(2));
  EXPECT_EQ(3, a->read(x, 3));
  EXPECT_EQ(3, b->read(y, 3));
  EXPECT_STREQ("cde", x);
  EXPECT_STREQ("abc", y);
  EXPECT_EQ(-1, a->write("z", 1));
  w.close();
  EXPECT_FALSE(w.reopen().get()) << "a closed file has nothing to reopen";
}

TEST_F(hostFileTest, PositionsAndSizesPassFourGigabytes) {
  wsHostFile w("sparse.bin", wsHostFile::Mode::create);
  ASSERT_TRUE(w.isOpen());
  // 5 GiB, 5368709120 bytes, beyond any 32-bit position.
  const uint64_t far = 5ull << 30;
  ASSERT_TRUE(w.seekTo(far));
  ASSERT_EQ(4, w.write("tail", 4));
  EXPECT_EQ(far + 4, w.size64());
  EXPECT_EQ(0xFFFFFFFFu, w.size()) << "the 32-bit size saturates";
  EXPECT_FALSE(w.setSize(0x7FFFFFFFull)) << "the length limit stays";
  EXPECT_FALSE(w.setSize(far));
  // 0x7FFFFFFE is the largest accepted length; 0x7FFFFFFF and 5 GiB were rejected above.
  EXPECT_TRUE(w.setSize(0x7FFFFFFEull));
  EXPECT_EQ(far + 4, w.position()) << "set-length keeps the position";
  wsHostFile r("sparse.bin", wsHostFile::Mode::read);
  EXPECT_EQ(0x7FFFFFFEull, r.size64());
  ASSERT_TRUE(r.seekTo(0x7FFFFFF0ull));
  // Origin 1 moves relative to the current position: 0x7FFFFFF0 + 4 gives 0x7FFFFFF4. A negative
  // offset from origin 0 fails.
  ASSERT_TRUE(r.seek(1, 4));
  EXPECT_EQ(0x7FFFFFF4ull, r.position());
  EXPECT_FALSE(r.seek(0, -1));
}
