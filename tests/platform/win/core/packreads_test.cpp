// Members read straight from the pack file give what the zip reader gives:
// the same bytes, and the same failure where the zip reader fails.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "packfixture.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/core/packstream.h"

namespace {

struct reading {
  std::vector<uint8_t> bytes;
  bool endedWithFailure = false;
};

// The zip reader's own view of a member, in pieces of `piece` bytes.
reading readWithZipReader(const std::string& zip, const char* name, uint32_t piece) {
  reading out;
  unzFile z = unzOpen64(zip.c_str());
  EXPECT_NE(z, nullptr);
  if (z == nullptr) return out;
  EXPECT_EQ(unzLocateFile(z, name, 0), UNZ_OK);
  EXPECT_EQ(unzOpenCurrentFile(z), UNZ_OK);
  std::vector<uint8_t> buffer(piece);
  for (;;) {
    const int got = unzReadCurrentFile(z, buffer.data(), piece);
    if (got <= 0) {
      out.endedWithFailure = true;  // the packed file turns 0 and errors alike into -1
      break;
    }
    out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + got);
  }
  unzCloseCurrentFile(z);
  unzClose(z);
  return out;
}

reading readThroughPack(wsFileManager& manager, const char* path, uint32_t piece, uint8_t sync) {
  reading out;
  elSSP<elFile> f = manager.open(path, sync);
  EXPECT_TRUE(f && f->isOpen()) << path;
  if (!f || !f->isOpen()) return out;
  std::vector<uint8_t> buffer(piece);
  for (int guard = 0; guard < 1 << 20; ++guard) {
    const int32_t got = f->read(buffer.data(), piece);
    if (got <= 0) {
      out.endedWithFailure = got < 0;
      break;
    }
    out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offsets of a member's local header and central record in a zip image.
struct records {
  size_t local = 0;
  size_t central = 0;
};
records find(const std::vector<uint8_t>& zip, const std::string& name) {
  records r;
  for (size_t i = 0; i + 46 + name.size() <= zip.size(); ++i) {
    if (get32(zip, i) == 0x02014b50u && std::memcmp(zip.data() + i + 46, name.data(), name.size()) == 0 &&
        size_t(zip[i + 28] | (zip[i + 29] << 8)) == name.size()) {
      r.central = i;
      r.local = get32(zip, i + 42);
    }
  }
  EXPECT_NE(r.central, 0u) << name;
  return r;
}

// Sets a field in both the local header and the central record.
void setField(std::vector<uint8_t>& zip, const records& r, size_t localAt, size_t centralAt, uint32_t value) {
  put32(zip, r.local + localAt, value);
  put32(zip, r.central + centralAt, value);
}
constexpr size_t kLocalCrc = 14, kCentralCrc = 16;
constexpr size_t kLocalCompressed = 18, kCentralCompressed = 20;
constexpr size_t kLocalSize = 22, kCentralSize = 24;

class packReadsTest : public ::testing::Test {
 protected:
  void mountImages(const packWriterOutput& out) {
    ASSERT_TRUE(packWriteLevel(dir.path, 0, out));
    manager = std::make_unique<wsFileManager>();
    manager->setDataRoot(dir.path);
    ASSERT_TRUE(manager->mountPacks()) << manager->getErrorText();
  }
  // Every way of reading the member through the pack equals the zip reader.
  void expectSameAsZipReader(const char* path, bool exactEnd = true) {
    for (uint32_t piece : {1u, 777u, 16384u, 65536u, 1u << 22}) {
      const reading expected = readWithZipReader(dir.path + "/vfs.zip", path, piece);
      for (uint8_t sync : {1, 0}) {
        const reading got = readThroughPack(*manager, path, piece, sync);
        if (exactEnd) {
          EXPECT_EQ(got.bytes, expected.bytes) << path << " in pieces of " << piece;
        } else {
          // A read running past the end of the zip fails as a whole: where
          // it fails depends on how the bytes were cut into reads.
          ASSERT_LE(got.bytes.size(), expected.bytes.size() + piece + 65536) << path;
          EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + long(std::min(got.bytes.size(), expected.bytes.size())),
                                 expected.bytes.begin()))
              << path;
        }
        EXPECT_TRUE(got.endedWithFailure) << path << " in pieces of " << piece;
      }
    }
  }
  tempFolder dir;
  std::unique_ptr<wsFileManager> manager;
};

}  // namespace

TEST_F(packReadsTest, EveryMemberReadsAsTheZipReaderReadsIt) {
  packWriterOutput out;
  ASSERT_TRUE(packBuild({{"a/stored.bin", noiseBytes(5000, 1), false},
                         {"a/deflated.txt", textBytes(200 * 1024), true},
                         {"a/tiny.txt", bytesOf("tiny"), true},
                         {"a/one.bin", bytesOf("1"), false},
                         {"b/noise.bin", noiseBytes(70000, 2), true},  // does not shrink: stored
                         {"b/last.bin", noiseBytes(300 * 1024 + 7, 3), false}},
                        out));
  mountImages(out);
  for (const char* path : {"a/stored.bin", "a/deflated.txt", "a/tiny.txt", "a/one.bin", "b/noise.bin", "b/last.bin"})
    expectSameAsZipReader(path);
  // The last member's data ends where the zip's directory begins.
  const records last = find(out.zip, "b/last.bin");
  EXPECT_EQ(last.local + 30 + std::string("b/last.bin").size() + 300 * 1024 + 7,
            find(out.zip, "a/stored.bin").central);
}

// Damaged members: the packed file delivers what the zip reader delivers and
// fails where it fails, never reading outside the zip or the buffer.
TEST_F(packReadsTest, DamagedMembersFailAsTheZipReaderDoes) {
  struct Case {
    const char* what;
    const char* path;
    bool exactEnd;
    std::function<void(std::vector<uint8_t>&, const records&)> damage;
  };
  const Case cases[] = {
      {"stored member running past the zip", "m.bin", false,
       [](std::vector<uint8_t>& z, const records& r) {
         setField(z, r, kLocalCompressed, kCentralCompressed, 0x7FFF0000u);
         setField(z, r, kLocalSize, kCentralSize, 0x7FFF0000u);
       }},
      {"deflated member running past the zip", "t.txt", false,
       [](std::vector<uint8_t>& z, const records& r) {
         setField(z, r, kLocalCompressed, kCentralCompressed, 0x7FFF0000u);
         setField(z, r, kLocalSize, kCentralSize, 0x7FFF0000u);
       }},
      // The data ends at its compressed size, before the member's size: a
      // cut member, never read whole.
      {"stored size longer than the data", "m.bin", true,
       [](std::vector<uint8_t>& z, const records& r) { setField(z, r, kLocalSize, kCentralSize, 9000); }},
      {"deflate stream cut short", "t.txt", true,
       [](std::vector<uint8_t>& z, const records& r) {
         setField(z, r, kLocalCompressed, kCentralCompressed, get32(z, r.central + kCentralCompressed) / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tempFolder caseDir;
    dir.path.swap(caseDir.path);
    packWriterOutput out;
    ASSERT_TRUE(packBuild({{"m.bin", noiseBytes(5000, 4), false}, {"t.txt", textBytes(100000), true}}, out));
    c.damage(out.zip, find(out.zip, c.path));
    mountImages(out);
    expectSameAsZipReader(c.path, c.exactEnd);
    manager.reset();
    dir.path.swap(caseDir.path);
  }
}

// Bytes that do not match the zip directory's CRC: the zip reader hands them
// all out; the packed file fails the read that reaches the member's end, as
// a cut stream fails, so no reader takes the member whole.
TEST_F(packReadsTest, WholeReadsAreCheckedAgainstTheDirectoryCrc) {
  struct Case {
    const char* what;
    const char* path;
    std::function<void(std::vector<uint8_t>&, const records&)> damage;
  };
  const Case cases[] = {
      {"stored data not matching its CRC", "m.bin",
       [](std::vector<uint8_t>& z, const records& r) { z[r.local + 30 + 5 + 100] ^= 0xFF; }},
      {"deflated member with a wrong CRC", "t.txt",
       [](std::vector<uint8_t>& z, const records& r) { setField(z, r, kLocalCrc, kCentralCrc, 12345); }},
      {"stored size shorter than the data", "m.bin",
       [](std::vector<uint8_t>& z, const records& r) { setField(z, r, kLocalSize, kCentralSize, 1000); }},
      {"deflated size shorter than the data", "t.txt",
       [](std::vector<uint8_t>& z, const records& r) { setField(z, r, kLocalSize, kCentralSize, 5000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tempFolder caseDir;
    dir.path.swap(caseDir.path);
    packWriterOutput out;
    ASSERT_TRUE(packBuild({{"m.bin", noiseBytes(5000, 4), false}, {"t.txt", textBytes(100000), true}}, out));
    c.damage(out.zip, find(out.zip, c.path));
    mountImages(out);
    for (uint32_t piece : {1u, 777u, 65536u, 1u << 22}) {
      const reading expected = readWithZipReader(dir.path + "/vfs.zip", c.path, piece);
      // Every read fails at the end, not only the first: a mismatch is never
      // taken as checked.
      for (uint8_t sync : {1, 0, 1}) {
        const reading got = readThroughPack(*manager, c.path, piece, sync);
        EXPECT_TRUE(got.endedWithFailure) << piece;
        ASSERT_LT(got.bytes.size(), expected.bytes.size()) << piece;
        EXPECT_GE(got.bytes.size() + piece, expected.bytes.size()) << piece;  // only the last read failed
        EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), expected.bytes.begin())) << piece;
      }
    }
    manager.reset();
    dir.path.swap(caseDir.path);
  }
}

// A member whose whole read matched is checked once per mount: both streams
// share the mark, a part read sets nothing, and a new mount checks again.
TEST_F(packReadsTest, AMatchingMemberIsCheckedOncePerMount) {
  packWriterOutput out;
  ASSERT_TRUE(packBuild({{"m.bin", noiseBytes(5000, 4), false}, {"t.txt", textBytes(100000), true}}, out));
  mountImages(out);
  auto mark = [&](const char* path) {
    const packEntry* entry = nullptr;
    const int pack = manager->findInPacks(path, &entry);
    wsPackRecord& record = manager->packRecord(pack);
    return record.checked[size_t(entry - record.directory.entries.data())].load();
  };
  for (const char* path : {"m.bin", "t.txt"}) {
    elSSP<elFile> part = manager->open(path, 1);
    std::vector<uint8_t> buffer(100);
    ASSERT_EQ(100, part->read(buffer.data(), 100));
    EXPECT_EQ(0, mark(path)) << path;
    expectSameAsZipReader(path);
    EXPECT_EQ(1, mark(path)) << path;
  }
  ASSERT_TRUE(manager->mountPacks());
  EXPECT_EQ(0, mark("m.bin"));
}

// Opening a member again is answered from what the first open found: the
// zip is not read again until data is read.
TEST_F(packReadsTest, ReopeningAMemberReadsNothingOfTheZip) {
  packWriterOutput out;
  ASSERT_TRUE(packBuild({{"s.bin", noiseBytes(16 * 1024, 6), false}, {"t.txt", textBytes(20000), true}}, out));
  mountImages(out);
  packStream& stream = *manager->packRecord(0).callerStream;
  for (const char* path : {"s.bin", "t.txt"}) {
    expectSameAsZipReader(path);
    const uint32_t direct = stream.directReads();
    const uint32_t ahead = stream.readAheadHits();
    for (int i = 0; i < 8; ++i) {
      elSSP<elFile> f = manager->open(path, 1);
      ASSERT_TRUE(f && f->isOpen());
    }
    EXPECT_EQ(stream.directReads(), direct) << path;
    EXPECT_EQ(stream.readAheadHits(), ahead) << path;
  }
}
