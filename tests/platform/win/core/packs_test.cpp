// Mounting layered packs and reading their members through the file manager.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <utility>

#include "packfixture.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/core/packdirectory.h"
#include "platform/win/core/packedfile.h"
#include "platform/win/core/packstream.h"

namespace {

std::vector<uint8_t> readAll(elFile& f) {
  std::vector<uint8_t> out(f.size());
  uint32_t done = 0;
  while (done < out.size()) {
    int32_t got = f.read(out.data() + done, static_cast<uint32_t>(out.size()) - done);
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  out.resize(done);
  return out;
}

class packsTest : public ::testing::Test {
 protected:
  void mount(bool expect = true) {
    manager = std::make_unique<wsFileManager>();
    manager->setDataRoot(dir.path);
    ASSERT_EQ(expect, manager->mountPacks()) << manager->getErrorText();
  }
  std::vector<uint8_t> read(const char* path, bool sync = true) {
    elSSP<elFile> f = manager->open(path, sync);
    if (!f || !f->isOpen()) return {};
    return readAll(*f);
  }
  tempFolder dir;
  std::unique_ptr<wsFileManager> manager;
};

TEST_F(packsTest, StoredAndDeflatedMembersReadBackExactly) {
  std::vector<uint8_t> stored = noiseBytes(5000, 1);
  std::vector<uint8_t> deflated = textBytes(200 * 1024);
  std::vector<uint8_t> large = noiseBytes(700 * 1024, 2);
  writeLevel(dir.path, 0,
             {{"data/stored.bin", stored, false},
              {"data/text.txt", deflated, true},
              {"data/large.bin", large, true},
              {"empty.txt", {}, true}});
  mount();
  EXPECT_EQ(stored, read("data/stored.bin"));
  EXPECT_EQ(deflated, read("data/text.txt"));
  EXPECT_EQ(deflated, read("data/text.txt", false));  // through the loader's stream
  EXPECT_EQ(large, read("data/large.bin"));
  EXPECT_EQ(5000, manager->fileSize("data/stored.bin"));
  EXPECT_EQ(200 * 1024, manager->fileSize("data/text.txt"));

  elSSP<elFile> empty = manager->open("empty.txt", 1);
  ASSERT_TRUE(empty && empty->isOpen());
  EXPECT_EQ(0u, empty->size());
  char c;
  EXPECT_EQ(0, empty->read(&c, 0));
}

TEST_F(packsTest, ReadsPastTheEndAndOnClosedFiles) {
  writeLevel(dir.path, 0, {{"a.txt", bytesOf("hello"), false}});
  mount();
  elSSP<elFile> f = manager->open("a.txt", 1);
  ASSERT_TRUE(f->isOpen());
  char buf[16];
  EXPECT_EQ(5, f->read(buf, sizeof buf));
  EXPECT_EQ(-1, f->read(buf, sizeof buf));  // past the member's end
  EXPECT_EQ(-1, f->write(buf, 1));
  EXPECT_FALSE(f->seek(0, 0));
  f->close();
  EXPECT_FALSE(f->isOpen());
  EXPECT_EQ(0xFFFFFFFFu, f->size());
  EXPECT_EQ(0, f->read(buf, 1));

  elSSP<elFile> missing = manager->open("b.txt", 1);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->isOpen());
  EXPECT_EQ(0, missing->read(buf, 1));
  EXPECT_EQ(-1, manager->fileSize("b.txt"));
}

TEST_F(packsTest, LookupIsCaseInsensitiveAndCutsLongPaths) {
  std::string longName = std::string(120, 'x') + "/abcdefghij";  // 131 characters
  writeLevel(dir.path, 0, {{"Scripts/Config.luac", bytesOf("cfg"), true}, {longName.substr(0, 127), bytesOf("cut"), false}});
  mount();
  EXPECT_EQ(bytesOf("cfg"), read("SCRIPTS/CONFIG.LUAC"));
  EXPECT_EQ(bytesOf("cfg"), read("scripts\\config.luac"));
  EXPECT_TRUE(manager->exists("Scripts/Config.LuaC"));
  EXPECT_FALSE(manager->exists("scripts\\\\config.luac"));  // doubled separator: empty component
  EXPECT_FALSE(manager->exists("scripts"  "\\"));
  EXPECT_EQ(bytesOf("cut"), read((longName + std::string(80, 'z')).c_str()));
}

// Another writer may leave a folder node's entry bits at 0, which names the
// first member; a node with children must still never read as a file.
TEST_F(packsTest, FoldersAreNeverFilesWhateverTheirEntryBits) {
  packWriterOutput out;
  ASSERT_TRUE(packBuild({{"scripts/a.luac", bytesOf("a"), true}, {"scripts/sub/b.txt", bytesOf("b"), false}}, out));
  for (size_t at = 0; at + kPackNodeSize <= out.bin.size(); at += kPackNodeSize) {
    if (at / kPackNodeSize > 4) break;  // root and the four nodes of the tree come first
    const bool hasChildren = out.bin[at + 4] != 0xFF || out.bin[at + 5] != 0xFF;
    if (!hasChildren) continue;
    out.bin[at + 6] = 0;
    out.bin[at + 7] &= 0xC0;  // entry index 0, name offset bits kept
  }
  ASSERT_TRUE(packWriteLevel(dir.path, 0, out));
  mount();
  for (const char* folder : {"scripts", "scripts/", "scripts\\", "scripts/sub", "scripts/sub/", "SCRIPTS"}) {
    EXPECT_FALSE(manager->exists(folder)) << folder;
    elSSP<elFile> f = manager->open(folder, true);
    EXPECT_TRUE(!f || !f->isOpen()) << folder;
  }
  EXPECT_EQ(bytesOf("a"), read("scripts/a.luac"));
  EXPECT_EQ(bytesOf("b"), read("scripts/sub/b.txt"));
  std::vector<std::string> names;
  manager->findFiles("scripts", names);
  EXPECT_EQ((std::vector<std::string>{"a.luac", "sub"}), names);
}

TEST_F(packsTest, HighestLevelHoldingAPathWins) {
  writeLevel(dir.path, 0, {{"scripts/a.luac", bytesOf("base a"), true}, {"scripts/b.luac", bytesOf("base b"), true}});
  writeLevel(dir.path, 3, {{"scripts/a.luac", bytesOf("patched a"), true}, {"scripts/c.luac", bytesOf("new c"), true}});
  writeLevel(dir.path, 10, {{"other/d.txt", bytesOf("d"), true}});
  EXPECT_TRUE(std::filesystem::exists(dir.path + "/vfs0a.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir.path + "/vfs03.zip"));
  mount();
  std::vector<int32_t> levels;
  manager->listPacks(levels);
  EXPECT_EQ((std::vector<int32_t>{10, 3, 0}), levels);
  EXPECT_EQ(bytesOf("patched a"), read("scripts/a.luac"));
  EXPECT_EQ(bytesOf("base b"), read("scripts/b.luac"));
  EXPECT_EQ(bytesOf("new c"), read("scripts/c.luac"));
  EXPECT_EQ(bytesOf("d"), read("other/d.txt"));

  std::vector<std::string> names{"stale"};
  manager->findFiles("scripts", names);
  EXPECT_EQ((std::vector<std::string>{"a.luac", "c.luac", "a.luac", "b.luac"}), names);
  manager->findFiles("nothing", names);
  EXPECT_TRUE(names.empty());
}

TEST_F(packsTest, DamagedOptionalLevelsAreSkipped) {
  writeLevel(dir.path, 0, {{"a.txt", bytesOf("base"), true}});
  writeLevel(dir.path, 1, {{"a.txt", bytesOf("one"), true}});
  writeLevel(dir.path, 2, {{"a.txt", bytesOf("two"), true}});
  writeLevel(dir.path, 4, {{"a.txt", bytesOf("four"), true}});
  // Level 2: wrong magic. Level 4: truncated directory.
  {
    std::fstream f(dir.path + "/vfs02.dat", std::ios::in | std::ios::out | std::ios::binary);
    f.put(0x00);
  }
  std::filesystem::resize_file(dir.path + "/vfs04.bin", 10);
  mount();
  std::vector<int32_t> levels;
  manager->listPacks(levels);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), levels);
  EXPECT_EQ(bytesOf("one"), read("a.txt"));
}

struct mountFailure {
  const char* name;
  const char* removeOrDamage;  // file of level 0 to change
  bool truncate;               // truncate to 3 bytes instead of removing
  const char* text;
};

void PrintTo(const mountFailure& m, std::ostream* os) { *os << m.name; }

class packsMountFailure : public packsTest, public ::testing::WithParamInterface<mountFailure> {};

TEST_P(packsMountFailure, ReportsTheErrorText) {
  writeLevel(dir.path, 0, {{"a.txt", bytesOf("base"), true}});
  std::string victim = dir.path + "/" + GetParam().removeOrDamage;
  if (GetParam().truncate) {
    std::filesystem::resize_file(victim, 3);
  } else {
    std::filesystem::remove(victim);
  }
  mount(false);
  EXPECT_STREQ(GetParam().text, manager->getErrorText());
  EXPECT_EQ(nullptr, manager->open("a.txt", 1).get());  // nothing mounted
  EXPECT_EQ(-1, manager->fileSize("a.txt"));
}

INSTANTIATE_TEST_SUITE_P(Level0, packsMountFailure,
                         ::testing::Values(mountFailure{"NoDat", "vfs.dat", false, "Failed to find data packfile!"},
                                           mountFailure{"ShortDat", "vfs.dat", true, "Failed to find data packfile!"},
                                           mountFailure{"NoBin", "vfs.bin", false, "Failed to find data packfile!"},
                                           mountFailure{"NoZip", "vfs.zip", false, "Failed to read from zipfile!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(packsTest, CorruptZipGivesClosedFilesNotCrashes) {
  std::vector<uint8_t> body = noiseBytes(3000, 5);
  writeLevel(dir.path, 0, {{"a.bin", body, false}, {"b.txt", textBytes(4000), true}});
  // Damage the central directory signature and truncate the zip's tail.
  std::filesystem::resize_file(dir.path + "/vfs.zip", 3100);
  mount();
  elSSP<elFile> f = manager->open("a.bin", 1);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->isOpen());
  char c;
  EXPECT_EQ(0, f->read(&c, 1));
}

TEST_F(packsTest, DeflatedMemberWithDamagedDataFailsToRead) {
  std::vector<uint8_t> text = textBytes(100000);
  writeLevel(dir.path, 0, {{"t.txt", text, true}});
  {
    std::fstream f(dir.path + "/vfs.zip", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(30 + 5 + 10);
    for (int i = 0; i < 64; ++i) f.put(static_cast<char>(0xFF));
  }
  mount();
  elSSP<elFile> f = manager->open("t.txt", 1);
  ASSERT_TRUE(f && f->isOpen());
  std::vector<uint8_t> out(text.size());
  int32_t got = f->read(out.data(), static_cast<uint32_t>(out.size()));
  EXPECT_TRUE(got == -1 || out != text);
}

// Members are read straight from the pack file; the stream's cache and
// read-ahead serve the zip reader. Reading a large member's bytes through the
// stream from start to end makes one direct read, for its first block; every
// later block comes from the read-ahead started after the block before it.
TEST_F(packsTest, StreamReadsAheadAfterTheFirstBlock) {
  std::vector<uint8_t> big = noiseBytes(1024 * 1024, 9);
  writeLevel(dir.path, 0, {{"big.bin", big, false}});
  mount();
  elSSP<elFile> f = manager->open("big.bin", 1);
  ASSERT_TRUE(f->isOpen());
  EXPECT_EQ(big, readAll(*f));

  wsPackRecord& pack = manager->packRecord(0);
  packStream& stream = *pack.callerStream;
  const packEntry* entry = nullptr;
  ASSERT_EQ(manager->findInPacks("big.bin", &entry), 0);
  packMemberPlace place;
  ASSERT_TRUE(stream.memberPlace(static_cast<uint32_t>(entry - pack.directory.entries.data()), entry->centralOffset, place));
  stream.setBlockSize(packStream::blockSizeFor(entry->compressedSize));
  uint32_t direct = stream.directReads();
  uint32_t ahead = stream.readAheadHits();
  std::vector<uint8_t> through(big.size());
  uint64_t position = place.dataOffset;
  for (size_t at = 0; at < through.size(); at += 65536)
    ASSERT_EQ(stream.read(position, 65536, through.data() + at), 65536);
  EXPECT_EQ(big, through);
  EXPECT_LE(stream.directReads() - direct, 1u);
  EXPECT_GE(stream.readAheadHits() - ahead, 7u);
}

// Opening a member makes the zip reader search backwards from the end of
// the zip for its directory; the stream serves that search from one block.
TEST_F(packsTest, OpeningAMemberReadsTheZipTailOnce) {
  std::vector<uint8_t> big = noiseBytes(600 * 1024, 4);
  std::vector<uint8_t> small = noiseBytes(3000, 5);
  writeLevel(dir.path, 0, {{"big.bin", big, false}, {"small.bin", small, false}});
  mount();
  packStream& stream = *manager->packRecord(0).callerStream;
  // The search spans the last 64 KB; it is read in blocks of the stream's
  // block size (128 KB at first), then the member's local header follows.
  // Each search step refetching a block would take over 50 reads. A member
  // opened again is not looked up in the zip at all.
  const uint32_t limits[] = {3, 64 / 8 + 3};
  for (uint32_t limit : limits) {
    uint32_t direct = stream.directReads();
    EXPECT_EQ(small, read("small.bin"));
    EXPECT_LE(stream.directReads() - direct, limit);
  }
  EXPECT_EQ(big, read("big.bin"));
}

TEST(packStreamTest, BlockSizeClasses) {
  struct {
    uint32_t compressed, block;
  } cases[] = {{0, 8192},     {8191, 8192},   {8192, 16384},  {16383, 16384},    {16384, 32768},
               {32767, 32768}, {32768, 65536}, {65535, 65536}, {65536, 131072}, {10000000, 131072}};
  for (const auto& c : cases) EXPECT_EQ(c.block, packStream::blockSizeFor(c.compressed)) << c.compressed;
}

// Whatever the order of reads (forwards, backwards in overlapping steps,
// straddling the cached range, at the end), the bytes delivered are the
// file's own.
TEST(packStreamTest, ReadsInAnyOrderDeliverTheFileBytes) {
  tempFolder dir;
  std::string path = dir.path + "/z.bin";
  std::vector<uint8_t> bytes = noiseBytes(300 * 1024 + 77, 6);
  ASSERT_TRUE(packWriteBytes(path, bytes));
  const uint64_t size = bytes.size();
  struct step {
    uint64_t position;
    uint32_t count;
  };
  std::vector<step> backwards;
  for (uint64_t back = 1024; back <= 70 * 1024; back += 1024) backwards.push_back({size - back - 4, 1028});
  std::vector<step> forwards;
  for (uint64_t p = 0; p + 5000 <= size; p += 5000) forwards.push_back({p, 5000});
  const std::vector<step> mixed = {{size - 22, 22},   {1000, 30000},       {900, 200},   {size - 9000, 9000},
                                   {size - 9100, 300}, {0, 140 * 1024},     {100, 4},     {160 * 1024, 131072},
                                   {190 * 1024, 20 * 1024}, {size - 1, 1}};
  for (uint32_t block : {8192u, 131072u}) {
    for (const std::vector<step>* steps : {&std::as_const(backwards), &std::as_const(forwards), &mixed}) {
      packStream s;
      ASSERT_TRUE(s.open(path.c_str()));
      s.setBlockSize(block);
      std::vector<uint8_t> out;
      for (const step& st : *steps) {
        out.assign(st.count, 0);
        uint64_t pos = st.position;
        ASSERT_EQ(static_cast<int64_t>(st.count), s.read(pos, st.count, out.data())) << block << " at " << st.position;
        EXPECT_EQ(st.position + st.count, pos);
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + st.position, st.count)) << block << " at " << st.position;
      }
    }
  }
}

// A read-ahead started under a large block size and a smaller block size set
// before the next read (a small member opened meanwhile): a read that falls in
// the read-ahead's range but past the smaller block still delivers its bytes.
TEST(packStreamTest, ABlockSizeShrunkWhileReadingAheadStillDeliversTheBytes) {
  tempFolder dir;
  std::string path = dir.path + "/z.bin";
  std::vector<uint8_t> bytes = noiseBytes(400 * 1024, 8);
  ASSERT_TRUE(packWriteBytes(path, bytes));
  for (uint64_t offset : {uint64_t(8192), uint64_t(20000), uint64_t(131071 - 64)}) {
    packStream s;
    ASSERT_TRUE(s.open(path.c_str()));
    s.setBlockSize(131072);
    uint8_t buf[64];
    uint64_t pos = 0;
    ASSERT_EQ(16, s.read(pos, 16, buf));  // fills [0, 128 KB), reads ahead [128 KB, 256 KB)
    s.setBlockSize(8192);
    pos = 131072 + offset;
    ASSERT_EQ(64, s.read(pos, 64, buf)) << offset;
    EXPECT_EQ(0, std::memcmp(buf, bytes.data() + 131072 + offset, 64)) << offset;
  }
}

TEST(packStreamTest, ReadPastTheEndOfTheZipFails) {
  tempFolder dir;
  std::string path = dir.path + "/z.bin";
  std::vector<uint8_t> bytes = noiseBytes(1000, 3);
  ASSERT_TRUE(packWriteBytes(path, bytes));
  packStream s;
  ASSERT_TRUE(s.open(path.c_str()));
  uint64_t pos = 990;
  uint8_t buf[32];
  EXPECT_EQ(-1, s.read(pos, 20, buf));
  pos = 0;
  EXPECT_EQ(20, s.read(pos, 20, buf));
  EXPECT_EQ(0, std::memcmp(buf, bytes.data(), 20));
  EXPECT_EQ(20u, pos);
  EXPECT_FALSE(packStream().open((dir.path + "/missing").c_str()));
}

}  // namespace
