// Paths, the data root, loose files, the loader thread and load clients.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "packfixture.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/core/hostfile.h"
#include "platform/win/core/rawfile.h"

namespace {

// --------------------------------------------------------------- paths

struct pathCase {
  const char* in;
  bool raw;
  const char* out;
};

// Each case shows the rules: a leading "raw:" in any letter case is removed and makes the call
// return true, letters are lowercased and forward slashes become backslashes. "raw/x" has no colon
// and "ra" is too short, so both return false.
TEST(preparePathTest, PrefixCaseAndSeparators) {
  const pathCase cases[] = {
      {"raw:Music/Track.OGG", true, "music\\track.ogg"},
      {"RAW:a/b", true, "a\\b"},
      {"rAw:x", true, "x"},
      {"raw/x", false, "raw\\x"},
      {"Scripts/Config.luac", false, "scripts\\config.luac"},
      {"a\\B\\c", false, "a\\b\\c"},
      {"", false, ""},
      {"ra", false, "ra"},
  };
  for (const auto& c : cases) {
    // One byte more than kMaxPathLength so the longest prepared path still has room for its
    // terminator.
    char out[kMaxPathLength + 1];
    EXPECT_EQ(c.raw, wsPreparePath(c.in, out)) << c.in;
    EXPECT_STREQ(c.out, out) << c.in;
  }
}

// The output is cut to 127 characters. With the four-character "RAW:" prefix (204 input
// characters) the result is still 127 characters long, so the cut counts the output rather than
// the input.
TEST(preparePathTest, CutsAfter127Characters) {
  std::string longPath(200, 'A');
  char out[kMaxPathLength + 1];
  EXPECT_FALSE(wsPreparePath(longPath.c_str(), out));
  EXPECT_EQ(std::string(127, 'a'), out);
  EXPECT_TRUE(wsPreparePath(("RAW:" + longPath).c_str(), out));
  EXPECT_EQ(127u, std::strlen(out));
}

// ----------------------------------------------------------- data root

class workingDir {
 public:
  // Changes the process working directory for the lifetime of the object and restores it in the
  // destructor. If getcwd fails, "/" is restored instead.
  explicit workingDir(const std::string& dir) {
    char buf[4096];
    old = getcwd(buf, sizeof buf) ? buf : "/";
    EXPECT_EQ(0, chdir(dir.c_str()));
  }
  ~workingDir() { EXPECT_EQ(0, chdir(old.c_str())); }
  std::string old;
};

// initDataRoot looks for vfs.zip first in Data/Target/HostWs under the working directory and then
// in the working directory itself. The root it reports ends with a slash.
TEST(dataRootTest, FindsNestedFolderFirstThenWorkingDirectory) {
  tempFolder dir;
  std::string nested = dir.path + "/Data/Target/HostWs";
  std::filesystem::create_directories(nested);
  workingDir cwd(dir.path);
  {
    wsFileManager fm;
    // With no vfs.zip anywhere, the call fails and leaves the error text shown.
    EXPECT_FALSE(fm.initDataRoot());
    EXPECT_STREQ("Failed to find data packfile!", fm.getErrorText());
  }
  ASSERT_TRUE(packWriteBytes(dir.path + "/vfs.zip", bytesOf("zip")));
  {
    wsFileManager fm;
    EXPECT_TRUE(fm.initDataRoot());
    EXPECT_EQ(dir.path + "/", fm.getDataRoot());
  }
  // The top-level vfs.zip stays in place, so this step checks that the nested folder takes
  // precedence over it.
  ASSERT_TRUE(packWriteBytes(nested + "/vfs.zip", bytesOf("zip")));
  {
    wsFileManager fm;
    EXPECT_TRUE(fm.initDataRoot());
    EXPECT_EQ(nested + "/", fm.getDataRoot());
  }
}

// create returns null while an instance already exists. Deleting that instance clears instance(),
// which lets a later create succeed.
TEST(dataRootTest, OnlyOneManagerAtATime) {
  wsFileManager* first = wsFileManager::create();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, wsFileManager::instance());
  EXPECT_EQ(nullptr, wsFileManager::create());
  delete first;
  EXPECT_EQ(nullptr, wsFileManager::instance());
}

// ----------------------------------------------------------- loose files

class looseFileTest : public ::testing::Test {
 protected:
  // Every loose-file test starts from a 10-byte music/track.ogg under the data root.
  void SetUp() override {
    std::filesystem::create_directories(dir.path + "/music");
    ASSERT_TRUE(packWriteBytes(dir.path + "/music/track.ogg", bytesOf("0123456789")));
    fm.setDataRoot(dir.path);
  }
  tempFolder dir;
  wsFileManager fm;
};

// Paths with the raw prefix bypass the packs and open the loose file under the data root, whatever
// the case of the prefix, folders and name, and whichever separators are used.
TEST_F(looseFileTest, PrefixInCapitalsOpensTheSameFile) {
  for (const char* path : {"raw:music\\track.ogg", "RAW:Music/Track.OGG", "Raw:MUSIC/track.ogg"}) {
    elSSP<elFile> f = fm.open(path, 1);
    ASSERT_TRUE(f) << path;
    ASSERT_TRUE(f->isOpen()) << path;
    EXPECT_EQ(10u, f->size());
    char buf[16] = {};
    EXPECT_EQ(10, f->read(buf, sizeof buf));
    EXPECT_STREQ("0123456789", buf);
    EXPECT_EQ(0, f->read(buf, sizeof buf));  // end of file
    EXPECT_TRUE(fm.exists(path));
  }
  // A missing loose file still yields a file object, but it is not open and its read returns -1.
  elSSP<elFile> missing = fm.open("raw:music/none.ogg", 1);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->isOpen());
  char c;
  EXPECT_EQ(-1, missing->read(&c, 1));
  EXPECT_FALSE(fm.exists("raw:music/none.ogg"));
  // Without the prefix the path is looked up in the packs. None are mounted here, so open returns
  // null rather than an unopened file.
  EXPECT_EQ(nullptr, fm.open("music/track.ogg", 1).get());  // pack path, nothing mounted
}

TEST_F(looseFileTest, SizeOfALooseFileIsLookedUpInTheWorkingDirectory) {
  std::string sub = dir.path + "/root";
  std::filesystem::create_directories(sub + "/music");
  ASSERT_TRUE(packWriteBytes(sub + "/music/track.ogg", bytesOf("abc")));
  // The data root now holds a 3-byte copy, while the working directory (the parent) holds the
  // original 10-byte file. This shows which folder each call resolves against.
  fm.setDataRoot(sub);
  workingDir cwd(dir.path);
  EXPECT_EQ(10, fm.fileSize("raw:music/track.ogg"));   // the working directory's file
  EXPECT_TRUE(fm.exists("raw:music/track.ogg"));      // the data root's file
  EXPECT_EQ(3u, fm.open("raw:music/track.ogg", 1)->size());
  // A missing file reports size 0, not an error value.
  EXPECT_EQ(0, fm.fileSize("raw:music/missing.ogg"));
}

// openStreamFile takes a path without the raw prefix and folds its case. beginRead returns the
// number of bytes it started reading. completeRead advances position only once the read has
// landed.
TEST_F(looseFileTest, StreamFileOverlappedReads) {
  elSSP<wsRawFile> f = fm.openStreamFile("Music/Track.ogg");
  ASSERT_TRUE(f && f->isOpen());
  char buf[8] = {};
  EXPECT_EQ(4u, f->beginRead(4, buf));
  EXPECT_EQ(0u, f->beginRead(4, buf));  // one read at a time
  ASSERT_TRUE(f->waitRead());
  EXPECT_TRUE(f->completeRead());
  EXPECT_EQ(4u, f->position());
  EXPECT_EQ(0, std::memcmp(buf, "0123", 4));
  EXPECT_EQ(6u, f->beginRead(8, buf));  // at most the bytes left
  ASSERT_TRUE(f->waitRead());
  EXPECT_TRUE(f->completeRead());
  EXPECT_EQ(10u, f->position());
  // At end of file no read starts, so completeRead has nothing to finish and returns false.
  EXPECT_EQ(0u, f->beginRead(8, buf));  // nothing left: nothing starts
  EXPECT_FALSE(f->completeRead());
  f->rewind();
  EXPECT_EQ(3, f->read(buf, 3));
  EXPECT_EQ(0, std::memcmp(buf, "012", 3));
  // A 128-character name is one over the 127 limit. Here open fails with null instead of cutting
  // the name as wsPreparePath does.
  EXPECT_EQ(nullptr, fm.openStreamFile(std::string(128, 'a').c_str()).get());
}

TEST_F(looseFileTest, CompleteReadDoesNotWait) {
  elSSP<wsRawFile> f = fm.openStreamFile("music/track.ogg");
  char buf[8];
  // While held, asynchronous host reads do not finish, so the pending state can be observed.
  hostAsyncHoldForTests(true);
  EXPECT_EQ(5u, f->beginRead(5, buf));
  EXPECT_FALSE(f->completeRead());  // still running
  EXPECT_TRUE(f->isReadPending());
  hostAsyncHoldForTests(false);
  ASSERT_TRUE(f->waitRead());
  EXPECT_TRUE(f->completeRead());
  EXPECT_EQ(5u, f->position());
  // A read cancelled by close never lands.
  hostAsyncHoldForTests(true);
  char late[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(5u, f->beginRead(5, late));
  // Closing while the read is held cancels it. The check after release shows the buffer was never
  // written.
  f->close();
  hostAsyncHoldForTests(false);
  EXPECT_EQ('x', late[0]);
}

// A host file opened without the second argument is read-only and memory-mapped. In seek the first
// argument picks the origin (0 start, 1 current) and the second is the offset. So seek(0,4) then
// seek(1,2) lands on byte 6, and a 15-byte read returns the 4 bytes left.
TEST_F(looseFileTest, HostFileReadsMappedSeeksAndResizes) {
  std::string path = dir.path + "/music/track.ogg";
  wsHostFile ro(path.c_str());
  ASSERT_TRUE(ro.isOpen());
  EXPECT_TRUE(ro.isMapped());
  char buf[16] = {};
  EXPECT_TRUE(ro.seek(0, 4));
  EXPECT_TRUE(ro.seek(1, 2));
  EXPECT_EQ(4, ro.read(buf, 15));
  EXPECT_EQ(0, std::memcmp(buf, "6789", 4));
  EXPECT_EQ(0, ro.read(buf, 1));
  EXPECT_EQ(-1, ro.write("z", 1));  // read access only
  EXPECT_FALSE(ro.setSize(4));

  // Opened for writing: the write at offset 2 and the later write at offset 4 turn the first eight
  // bytes into "01ABCD67". The growth to 20 bytes survives reopening.
  wsHostFile rw(path.c_str(), true);
  ASSERT_TRUE(rw.isOpen());
  EXPECT_TRUE(rw.seek(0, 2));
  EXPECT_EQ(2, rw.write("AB", 2));
  EXPECT_TRUE(rw.setSize(20));
  EXPECT_EQ(20u, rw.size());
  EXPECT_FALSE(rw.setSize(0x7FFFFFFF));
  EXPECT_EQ(2, rw.write("CD", 2));  // the file pointer stayed after the resize
  rw.close();
  wsHostFile again(path.c_str());
  EXPECT_EQ(20u, again.size());
  EXPECT_EQ(8, again.read(buf, 8));
  EXPECT_EQ(0, std::memcmp(buf, "01ABCD67", 8));
  EXPECT_FALSE(wsHostFile((dir.path + "/none").c_str()).isOpen());
}

// The file is 12388 bytes, three full pages plus 100. While mapped, shrinking to 100 bytes is
// refused and the size stays put. Growing is allowed, and the bytes at offset 12288 still match.
TEST_F(looseFileTest, MappedHostFileIsNotCutBelowItsView) {
  std::string path = dir.path + "/pages.bin";
  std::vector<uint8_t> bytes(3 * 4096 + 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(packWriteBytes(path, bytes));
  wsHostFile rw(path.c_str(), true);
  ASSERT_TRUE(rw.isMapped());
  EXPECT_FALSE(rw.setSize(100));
  EXPECT_EQ(bytes.size(), rw.size());
  EXPECT_TRUE(rw.setSize(static_cast<uint32_t>(bytes.size() + 10)));  // growing keeps the view valid
  // Reading the last page through the view still works.
  ASSERT_TRUE(rw.seek(0, 3 * 4096));
  uint8_t buf[100];
  ASSERT_EQ(100, rw.read(buf, 100));
  EXPECT_EQ(0, std::memcmp(buf, bytes.data() + 3 * 4096, 100));
}

// ------------------------------------------------------- read requests

// A file whose reads record their sizes and can be held at a gate.
class gatedFile : public elFile {
 public:
  // failAfter of -1 never fails. Otherwise, once more than failAfter calls have been made, the
  // current call fails: with 1, the second read fails; with 0, the first does.
  explicit gatedFile(uint32_t size, int32_t failAfter = -1) : m_size(size), m_failAfter(failAfter) {}
  bool isOpen() const override { return true; }
  // Every call records its requested count and signals entry before blocking on the gate. The test
  // thread therefore sees which piece sizes the loader asked for, even for a call that then fails.
  int32_t read(void* buffer, uint32_t count) override {
    std::unique_lock<std::mutex> lock(mutex);
    pieces.push_back(count);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return !held; });
    if (m_failAfter >= 0 && static_cast<int32_t>(pieces.size()) > m_failAfter) return -1;
    uint32_t left = m_size - m_pos;
    uint32_t n = count < left ? count : left;
    // Fills with 0x5A so a test can tell that the last byte of its buffer was written.
    std::memset(buffer, 0x5A, n);
    m_pos += n;
    return static_cast<int32_t>(n);
  }
  int32_t write(const void*, uint32_t) override { return -1; }
  bool seek(int32_t, int32_t) override { return false; }
  void close() override {}
  uint32_t size() const override { return m_size; }

  // Clears entered so waitEntered waits for the next read call, not an earlier one.
  void hold() {
    std::lock_guard<std::mutex> lock(mutex);
    held = true;
    entered = false;
  }
  void waitEntered() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    held = false;
    changed.notify_all();
  }

  // These members are shared between the loader thread and the test thread, and are only touched
  // under mutex.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint32_t> pieces;
  bool held = false;
  bool entered = false;

 private:
  uint32_t m_size;
  int32_t m_failAfter;
  uint32_t m_pos = 0;
};

class loaderTest : public ::testing::Test {
 protected:
  // Mounts one pack holding a 300000-byte a.txt, used by the packed-file test.
  void SetUp() override {
    writeLevel(dir.path, 0, {{"a.txt", textBytes(300000), true}});
    fm.setDataRoot(dir.path);
    ASSERT_TRUE(fm.mountPacks());
  }
  // Polls until the request leaves "being read"; gives up after a minute (a
  // bound for a hung reader only: a loaded machine may be slow).
  int32_t waitFinished(int32_t id) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int32_t state;
    while ((state = fm.readStatus(id)) == kReadBusy || state == kReadQueued) {
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::yield();
    }
    return state;
  }
  tempFolder dir;
  wsFileManager fm;
};

// 200000 bytes split as 65536 × 3 + 3392. Once waitFinished has read the final state, that id is
// forgotten and reports kReadBusy like any unknown id. -1 is reported as invalid.
TEST_F(loaderTest, ChunkedRequestsReadIn64KPiecesAndReportOnce) {
  gatedFile file(200000);
  std::vector<uint8_t> buffer(200000);
  int32_t id = fm.queueRead(&file, buffer.data(), 200000, 1);
  EXPECT_EQ(1, id);
  EXPECT_EQ(kReadDone, waitFinished(id));
  EXPECT_EQ(kReadBusy, fm.readStatus(id));  // consumed: unknown afterwards
  EXPECT_EQ((std::vector<uint32_t>{65536, 65536, 65536, 3392}), file.pieces);
  EXPECT_EQ(0x5A, buffer[199999]);
  EXPECT_EQ(kReadInvalid, fm.readStatus(-1));
  EXPECT_FALSE(fm.isBusy());
}

struct shortCase {
  const char* name;
  uint32_t fileSize;
  int32_t failAfter;
  bool chunked;
  size_t pieces;
};

TEST_F(loaderTest, ShortReadsEndAsShort) {
  const shortCase cases[] = {
      {"ChunkedEndOfFile", 70000, -1, true, 3},  // 65536, 4464, then nothing
      {"ChunkedFailure", 300000, 1, true, 2},    // second piece fails
      {"WholeShort", 1000, -1, false, 1},
      {"WholeFailure", 5000, 0, false, 1},
  };
  for (const auto& c : cases) {
    gatedFile file(c.fileSize, c.failAfter);
    std::vector<uint8_t> buffer(200000);
    int32_t id = fm.queueRead(&file, buffer.data(), 200000, c.chunked);
    EXPECT_EQ(kReadShort, waitFinished(id)) << c.name;
    EXPECT_EQ(c.pieces, file.pieces.size()) << c.name;
  }
}

// The loader serves requests one at a time in queue order. The first is held inside its read, so
// the second and third stay queued.
TEST_F(loaderTest, RequestsAreServedInOrderAndCancelled) {
  gatedFile first(1000);
  gatedFile second(1000);
  gatedFile third(1000);
  std::vector<uint8_t> b1(1000), b2(1000), b3(1000);
  first.hold();
  int32_t id1 = fm.queueRead(&first, b1.data(), 1000, 1);
  first.waitEntered();
  int32_t id2 = fm.queueRead(&second, b2.data(), 1000, 0);
  int32_t id3 = fm.queueRead(&third, b3.data(), 1000, 0);
  EXPECT_EQ(kReadBusy, fm.readStatus(id1));
  EXPECT_EQ(kReadQueued, fm.readStatus(id2));
  EXPECT_TRUE(fm.isBusy());
  EXPECT_TRUE(fm.cancelRead(id2, 0));          // queued: removed, never read
  // A cancel with a nonzero second argument does not wait for the read in progress. It returns
  // false, but the final state still becomes cancelled.
  EXPECT_FALSE(fm.cancelRead(id1, 1));         // being read, no wait
  first.release();
  EXPECT_EQ(kReadCancelled, waitFinished(id1));  // all bytes arrived, still cancelled
  EXPECT_EQ(kReadDone, waitFinished(id3));
  EXPECT_TRUE(second.pieces.empty());
  EXPECT_EQ(kReadBusy, fm.readStatus(id2));
  // Unknown or consumed ids do not make a waiting cancel hang.
  EXPECT_FALSE(fm.cancelRead(id3, 0));
  EXPECT_FALSE(fm.cancelRead(9999, 0));
}

// A cancel with 0 as its second argument blocks until the held read ends, 20 ms later on the other
// thread. It returns true and consumes the final state.
TEST_F(loaderTest, WaitingCancelConsumesTheFinalState) {
  gatedFile file(1000);
  std::vector<uint8_t> buffer(1000);
  file.hold();
  int32_t id = fm.queueRead(&file, buffer.data(), 1000, 1);
  file.waitEntered();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    file.release();
  });
  EXPECT_TRUE(fm.cancelRead(id, 0));
  releaser.join();
  EXPECT_EQ(kReadBusy, fm.readStatus(id));
}

TEST_F(loaderTest, PackedFilesThroughTheLoader) {
  elSSP<elFile> f = fm.open("a.txt", 0);
  ASSERT_TRUE(f->isOpen());
  std::vector<uint8_t> buffer(f->size());
  int32_t id = fm.queueRead(f.get(), buffer.data(), f->size(), 1);
  EXPECT_EQ(kReadDone, waitFinished(id));
  EXPECT_EQ(textBytes(300000), buffer);
}

// ---------------------------------------------------------- load clients

struct fakeClient : elResourceFileInstanceBase {
  fakeClient(wsFileManager& m, std::vector<std::string>& log, std::string n) : fm(m), events(log), name(std::move(n)) {}
  // Logs the start so tests can check the order of start and poll calls.
  void startAsyncLoad() override {
    events.push_back("start " + name);
    started = true;
  }
  // Polls before the start do not count. After pollsToFinish counted polls, the client removes
  // itself from inside its own poll. It also adds addOnPoll on its first poll and then clears it.
  void pollAsyncLoad() override {
    events.push_back("poll " + name);
    if (started && ++polls >= pollsToFinish) fm.removeLoadClient(this);
    if (addOnPoll) {
      fm.addLoadClient(addOnPoll);
      addOnPoll = nullptr;
    }
  }
  wsFileManager& fm;
  std::vector<std::string>& events;
  std::string name;
  bool started = false;
  int polls = 0;
  int pollsToFinish = 1;
  fakeClient* addOnPoll = nullptr;
};

// Each dispatch polls every listed client, then starts the next unstarted one if none is active.
// In round two, a removes itself on its first counted poll, yet b is still polled and then started
// in the same round.
TEST(loadClientTest, ClientsStartOneAtATime) {
  wsFileManager fm;
  std::vector<std::string> log;
  fakeClient a(fm, log, "a"), b(fm, log, "b");
  fm.addLoadClient(&a);
  fm.addLoadClient(&b);
  fm.dispatchLoadClients();
  EXPECT_EQ((std::vector<std::string>{"poll a", "poll b", "start a"}), log);
  log.clear();
  fm.dispatchLoadClients();  // a finishes inside its poll; still listed until polling ends
  EXPECT_EQ((std::vector<std::string>{"poll a", "poll b", "start b"}), log);
  EXPECT_EQ(&b, fm.activeLoadClient());
  log.clear();
  fm.dispatchLoadClients();
  EXPECT_EQ((std::vector<std::string>{"poll b"}), log);
  EXPECT_EQ(nullptr, fm.activeLoadClient());
  log.clear();
  fm.dispatchLoadClients();
  EXPECT_TRUE(log.empty());
}

// late is added during a's first poll, so it is neither polled nor started until a later round.
// Because a stays active for 100 polls, late is polled but never started.
TEST(loadClientTest, AdditionsDuringPollingJoinAfterIt) {
  wsFileManager fm;
  std::vector<std::string> log;
  fakeClient a(fm, log, "a"), late(fm, log, "late");
  a.pollsToFinish = 100;
  a.addOnPoll = &late;
  fm.addLoadClient(&a);
  fm.dispatchLoadClients();
  EXPECT_EQ((std::vector<std::string>{"poll a", "start a"}), log);
  log.clear();
  fm.dispatchLoadClients();
  EXPECT_EQ((std::vector<std::string>{"poll a", "poll late"}), log);
  // Removing a client that is not active and not polling happens at once.
  fm.removeLoadClient(&late);
  fm.removeLoadClient(&a);
  log.clear();
  fm.dispatchLoadClients();
  EXPECT_TRUE(log.empty());
}

}  // namespace
