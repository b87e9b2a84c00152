// The pack writer's names, its refusals, and the shape of its output.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/packwriter.h"

namespace {

// The string's bytes without its terminating zero.
std::vector<uint8_t> bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

// Reads a little-endian 32-bit value; the top byte is widened to unsigned before its shift into
// bit 31.
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(packWriterTest, LevelFileNames) {
  struct {
    int level;
    const char* ext;
    const char* name;
  } cases[] = {{0, "zip", "vfs.zip"}, {1, "dat", "vfs01.dat"}, {9, "bin", "vfs09.bin"}, {10, "dat", "vfs0a.dat"}};
  for (const auto& c : cases) EXPECT_EQ(c.name, packFileName(c.level, c.ext));
}

TEST(packWriterTest, RefusesBadPaths) {
  // One or two paths per case: the same path twice, a file that is also a folder ("a" and "a/b"),
  // an empty segment, an empty path or a trailing slash.
  const char* bad[][2] = {{"a/b", "a/b"}, {"a", "a/b"}, {"a/b", "a"}, {"a//b", nullptr}, {"", nullptr}, {"a/", nullptr}};
  for (const auto& pair : bad) {
    std::vector<packWriterFile> files{{pair[0], bytes("x"), true}};
    if (pair[1]) files.push_back({pair[1], bytes("y"), true});
    packWriterOutput out;
    std::string error;
    EXPECT_FALSE(packBuild(files, out, &error)) << pair[0];
    EXPECT_FALSE(error.empty());
  }
  packWriterOutput out;
  EXPECT_FALSE(packWriteLevel("/tmp", 11, out));
}

TEST(packWriterTest, HeaderCountsAndEntries) {
  packWriterOutput out;
  ASSERT_TRUE(packBuild({{"Scripts/A.luac", bytes("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), true},
                         {"scripts\\b.luac", bytes("b"), true},
                         {"top.txt", {}, false}},
                        out));
  // The 16-byte header: 0xEE 0xFF, 512 as 16 bits, then node count, entry count and name table
  // size; names are lowercased and a backslash splits folders, so both scripts share "scripts".
  ASSERT_EQ(16u, out.dat.size());
  EXPECT_EQ(0xEE, out.dat[0]);
  EXPECT_EQ(0xFF, out.dat[1]);
  EXPECT_EQ(512u, out.dat[2] | (out.dat[3] << 8));
  EXPECT_EQ(4u, rd32(out.dat, 4));   // nodes: scripts, top.txt, a.luac, b.luac
  EXPECT_EQ(3u, rd32(out.dat, 8));   // entries
  EXPECT_EQ(std::string("scripts\0top.txt\0a.luac\0b.luac\0", 30).size(), rd32(out.dat, 12));
  // 8 bytes, 8 per node, 28 per entry, then the names: 8 + 32 + 84 + 30 = 154.
  EXPECT_EQ(8u + 4 * 8 + 3 * 28 + rd32(out.dat, 12), out.bin.size());
  size_t entries = 8 + 4 * 8;
  // Entries start after the 4 nodes, at byte 40; a 28-byte entry's word at 4 is its method (8
  // deflated, 0 stored) and at 12 its size.
  EXPECT_EQ(8u, rd32(out.bin, entries + 4));        // compressible member deflated
  EXPECT_EQ(40u, rd32(out.bin, entries + 12));      // its size
  EXPECT_EQ(0u, rd32(out.bin, entries + 28 + 4));   // a one-byte member stays stored
  EXPECT_EQ(0u, rd32(out.bin, entries + 2 * 28 + 12));
  // The zip ends with its end-of-central-directory record.
  EXPECT_EQ(0x06054b50u, rd32(out.zip, out.zip.size() - 22));
}

}  // namespace
