// The directory of one pack: the 16-byte ".dat" header and the ".bin" tree of
// path components, decoded little-endian into our own records, with the path
// lookup and the directory listing over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kPackNone = 0xFFFF;
constexpr int16_t kPackMagic = -18;
constexpr uint16_t kPackVersion = 512;
constexpr size_t kPackHeaderSize = 16;
constexpr size_t kPackNodeSize = 8;
constexpr size_t kPackEntrySize = 28;

// Largest counts the format can address: 16-bit node links (0xFFFF is none),
// 14-bit entry indices and 18-bit name offsets.
constexpr uint32_t kPackMaxNodes = 0xFFFF;
constexpr uint32_t kPackMaxEntries = 0x4000;
constexpr uint32_t kPackMaxNameTable = 0x40000;

struct packHeader {
  int16_t magic = 0;
  uint16_t version = 0;
  uint32_t nodeCount = 0;
  uint32_t entryCount = 0;
  uint32_t nameTableSize = 0;
};

struct packNode {
  uint32_t nameOffset = 0;  // 18 bits
  uint16_t nextSibling = kPackNone;
  uint16_t firstChild = kPackNone;
  uint16_t entryIndex = 0;  // 14 bits
};

// Where a file's member lies in the pack's zip.
struct packEntry {
  uint32_t info = 0;  // carried along; reading does not depend on it
  uint32_t method = 0;  // 0 stored, otherwise deflate
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localExtraLength = 0;  // name and extra field of the local header
  uint32_t localHeaderOffset = 0;
  uint32_t centralOffset = 0;  // from the start of the central directory
};

struct packDirectory {
  packNode root;
  std::vector<packNode> nodes;
  std::vector<packEntry> entries;
  std::vector<char> names;  // name table plus two terminating zero bytes
};

// Decodes a ".dat" header. False (with a reason) when it is short, its magic
// or version is wrong, or a count exceeds what the format can address.
bool packParseHeader(const uint8_t* data, size_t size, packHeader& out, std::string* error = nullptr);

// Decodes a ".bin" file with the counts of its header. Every link, name
// offset is checked against the decoded tables; false (with a reason) on a
// short or inconsistent file.
bool packParseDirectory(const uint8_t* data, size_t size, const packHeader& header, packDirectory& out,
                        std::string* error = nullptr);

// The entry of a prepared path (lower case, "\" separators) or null; a
// folder (a node with children) is never a file.
const packEntry* packLookup(const char* path, const packDirectory& dir);

// Appends the names directly under a directory path (nothing when missing).
void packListDirectory(const char* path, const packDirectory& dir, std::vector<std::string>& names);
