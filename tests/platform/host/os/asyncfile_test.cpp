// Host files: positioned reads, asynchronous reads (start, poll without
// waiting, cancel), mapped views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/os/asyncfile.h"

namespace {

// Each test gets a fresh temporary folder holding the 16 bytes "0123456789abcdef" (the literal is
// written without its terminator), opened through the one-argument open into the fixture's file.
class asyncFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pelmar-asyncfile-XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/f.bin";
    std::ofstream(path, std::ios::binary) << "0123456789abcdef";
    ASSERT_TRUE(file.open(path.c_str()));
  }
  void TearDown() override {
    // The hold is lifted here too, so reads a test left held are not kept queued past it.
    hostAsyncHoldForTests(false);
    file.close();
    std::filesystem::remove_all(dir);
  }
  std::string dir, path;
  hostFile file;
};

TEST_F(asyncFileTest, OpensExistingRegularFilesOnly) {
  hostFile f;
  EXPECT_FALSE(f.open((dir + "/missing").c_str()));
  EXPECT_FALSE(f.open(dir.c_str()));  // a folder
  EXPECT_FALSE(f.open(""));
  // A handle whose opens all failed reports -1 for size and reads rather than touching anything.
  EXPECT_EQ(-1, f.size());
  char c;
  EXPECT_EQ(-1, f.readAt(&c, 1, 0));
  EXPECT_EQ(16, file.size());
  EXPECT_TRUE(hostPathExists(path.c_str()));
  EXPECT_TRUE(hostFileReadable(path.c_str()));
  EXPECT_FALSE(hostFileReadable(dir.c_str()));
}

TEST_F(asyncFileTest, PositionedAndSequentialReads) {
  char buf[32] = {};
  // Twenty bytes asked at offset 10 of a 16-byte file: only 16 - 10 = 6 remain, so 6 comes back
  // and the buffer starts "abcdef".
  EXPECT_EQ(6, file.readAt(buf, 20, 10));  // short at the end
  EXPECT_EQ(0, std::memcmp(buf, "abcdef", 6));
  // Past the end is a 0-byte read, not an error; only a negative offset gives -1.
  EXPECT_EQ(0, file.readAt(buf, 4, 100));
  EXPECT_EQ(-1, file.readAt(buf, 4, -1));
  EXPECT_EQ(4, file.read(buf, 4));
  // With whence 1 the seek reports the current spot, 4 after the 4-byte read; with 2 it goes to
  // the end, 16, where a read then gives 0.
  EXPECT_EQ(4, file.seek(0, 1));
  EXPECT_EQ(16, file.seek(0, 2));
  EXPECT_EQ(0, file.read(buf, 4));
}

TEST_F(asyncFileTest, AsynchronousReadStartPollCancel) {
  char buf[8] = {};
  hostAsyncRead read;
  // Holding keeps started reads queued, so a poll without waiting can be seen returning before any
  // work is done.
  hostAsyncHoldForTests(true);
  ASSERT_TRUE(read.start(file, buf, 4, 2));
  EXPECT_FALSE(read.start(file, buf, 4, 2));  // one at a time
  int64_t got = -1;
  bool failed = true;
  EXPECT_FALSE(read.poll(false, &got, &failed));  // still queued: no wait
  EXPECT_FALSE(failed);
  EXPECT_TRUE(read.isPending());
  hostAsyncHoldForTests(false);
  // A waiting poll completes the read: 4 bytes from offset 2 are "2345".
  EXPECT_TRUE(read.poll(true, &got, &failed));
  EXPECT_EQ(4, got);
  EXPECT_EQ(0, std::memcmp(buf, "2345", 4));
  EXPECT_FALSE(read.isPending());

  // A cancelled read that had not begun never touches the buffer.
  hostAsyncHoldForTests(true);
  char untouched[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  ASSERT_TRUE(read.start(file, untouched, 8, 0));
  read.cancel();
  hostAsyncHoldForTests(false);
  EXPECT_FALSE(read.isPending());
  EXPECT_EQ('x', untouched[0]);
  // After a cancel nothing ran, so even a waiting poll returns false and reports failure.
  EXPECT_FALSE(read.poll(true, &got, &failed));  // nothing started
  EXPECT_TRUE(failed);

  // A read past the end delivers what there is.
  ASSERT_TRUE(read.start(file, buf, 8, 12));
  // 8 bytes asked at offset 12 leave 16 - 12 = 4 to deliver.
  EXPECT_TRUE(read.poll(true, &got));
  EXPECT_EQ(4, got);
  hostFile closed;
  EXPECT_FALSE(read.start(closed, buf, 1, 0));
}

TEST_F(asyncFileTest, MappedViewAndResize) {
  hostMappedView view;
  ASSERT_TRUE(view.map(file, 16));
  EXPECT_EQ(0, std::memcmp(view.data(), "0123456789abcdef", 16));
  view.unmap();
  EXPECT_EQ(nullptr, view.data());
  EXPECT_FALSE(view.map(file, 0));
  // The fixture's handle came from the one-argument open, which cannot resize; the handle opened
  // with true can.
  EXPECT_FALSE(file.setSize(4));  // read access only
  hostFile rw;
  ASSERT_TRUE(rw.open(path.c_str(), true));
  EXPECT_TRUE(rw.setSize(4));
  EXPECT_EQ(4, rw.size());
  // The write lands at offset 0 of the cut file "0123", so it reads back "zz23".
  EXPECT_EQ(2, rw.write("zz", 2));
  char buf[4];
  EXPECT_EQ(4, rw.readAt(buf, 4, 0));
  EXPECT_EQ(0, std::memcmp(buf, "zz23", 4));
}

}  // namespace
