/*
 * Parses a binary pack directory. A little-endian header gives the magic, version and table
 * counts. Then come the root node, the node table, the entry table and the name table. Nodes form
 * a tree through first-child and next-sibling links. Lookups split a path on backslashes and walk
 * one child list per component. Parsing rejects any node whose links or name offset leave the
 * tables, so later walks index the tables within bounds.
 */
#include "platform/win/core/packdirectory.h"

#include <cstring>

namespace {

uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void fail(std::string* error, const char* text) {
  if (error) *error = text;
}

packNode decodeNode(const uint8_t* p) {
  packNode n;
  uint16_t last = rd16(p + 6);
  // A node is four 16-bit words. The name offset takes its low 16 bits from word 0 and bits 16–17
  // from the top two bits of word 3, whose low 14 bits are the entry index. For example, word 3 =
  // 0x8005 adds 0x20000 to the name offset and gives entry 5.
  n.nameOffset = static_cast<uint32_t>(rd16(p)) | (static_cast<uint32_t>(last >> 14) << 16);
  n.nextSibling = rd16(p + 2);
  n.firstChild = rd16(p + 4);
  n.entryIndex = static_cast<uint16_t>(last & 0x3FFF);
  return n;
}

bool linkValid(uint16_t link, size_t count) { return link == kPackNone || link < count; }

const char* nodeName(const packDirectory& dir, const packNode& n) { return dir.names.data() + n.nameOffset; }

// Walks a child list for a component; bounded by the node count so that a
// looping sibling chain ends.
const packNode* findChild(const packDirectory& dir, const packNode& parent, const char* comp, size_t len) {
  uint16_t i = parent.firstChild;
  // The walk takes at most one step more than the node count, so a looping sibling chain ends.
  for (size_t steps = 0; i != kPackNone && steps <= dir.nodes.size(); ++steps) {
    const packNode& n = dir.nodes[i];
    const char* name = nodeName(dir, n);
    // A match must be exact and case-sensitive: the node name must end at len. An empty component
    // never matches, so a doubled or trailing backslash fails the lookup.
    if (std::strncmp(name, comp, len) == 0 && name[len] == '\0' && len > 0) return &n;
    i = n.nextSibling;
  }
  return nullptr;
}

const packNode* findNode(const char* path, const packDirectory& dir) {
  if (path == nullptr) return nullptr;
  const packNode* node = &dir.root;
  const char* p = path;
  for (;;) {
    const char* sep = std::strchr(p, '\\');
    size_t len = sep ? static_cast<size_t>(sep - p) : std::strlen(p);
    node = findChild(dir, *node, p, len);
    if (node == nullptr) return nullptr;
    if (sep == nullptr) return node;
    p = sep + 1;
  }
}

}  // namespace

bool packParseHeader(const uint8_t* data, size_t size, packHeader& out, std::string* error) {
  // The first 4 bytes are checked for magic and version before the full header size is required.
  if (data == nullptr || size < 4) return fail(error, "pack header is too short"), false;
  out.magic = static_cast<int16_t>(rd16(data));
  out.version = rd16(data + 2);
  if (out.magic != kPackMagic || out.version != kPackVersion) return fail(error, "pack header has a wrong magic or version"), false;
  if (size < kPackHeaderSize) return fail(error, "pack header is too short"), false;
  out.nodeCount = rd32(data + 4);
  out.entryCount = rd32(data + 8);
  out.nameTableSize = rd32(data + 12);
  if (out.nodeCount > kPackMaxNodes || out.entryCount > kPackMaxEntries || out.nameTableSize > kPackMaxNameTable)
    return fail(error, "pack header counts are out of range"), false;
  return true;
}

bool packParseDirectory(const uint8_t* data, size_t size, const packHeader& header, packDirectory& out,
                        std::string* error) {
  out = packDirectory();
  if (header.nodeCount > kPackMaxNodes || header.entryCount > kPackMaxEntries || header.nameTableSize > kPackMaxNameTable)
    return fail(error, "pack header counts are out of range"), false;
  // Needed bytes: one root node, then the node, entry and name tables.
  size_t need = kPackNodeSize + static_cast<size_t>(header.nodeCount) * kPackNodeSize +
                static_cast<size_t>(header.entryCount) * kPackEntrySize + header.nameTableSize;
  if (data == nullptr || size < need) return fail(error, "pack directory is truncated"), false;

  const uint8_t* p = data;
  out.root = decodeNode(p);
  p += kPackNodeSize;
  out.nodes.resize(header.nodeCount);
  for (auto& n : out.nodes) {
    n = decodeNode(p);
    p += kPackNodeSize;
  }
  out.entries.resize(header.entryCount);
  for (auto& e : out.entries) {
    e.info = rd32(p);
    e.method = rd32(p + 4);
    e.compressedSize = rd32(p + 8);
    e.size = rd32(p + 12);
    e.localExtraLength = rd32(p + 16);
    e.localHeaderOffset = rd32(p + 20);
    e.centralOffset = rd32(p + 24);
    p += kPackEntrySize;
  }
  // Two zero bytes are appended so that a name at any offset below names.size() is terminated,
  // even when the table lacks a final zero.
  out.names.assign(header.nameTableSize + 2, '\0');
  if (header.nameTableSize > 0) std::memcpy(out.names.data(), p, header.nameTableSize);

  // Every link and name must stay inside the tables.
  size_t count = out.nodes.size();
  auto check = [&](const packNode& n) {
    // The entry index is not checked here; packLookup compares it with the entry count.
    return linkValid(n.nextSibling, count) && linkValid(n.firstChild, count) && n.nameOffset < out.names.size();
  };
  // On an inconsistent node the output is reset to an empty directory rather than left partly
  // filled.
  if (!check(out.root)) return fail(error, "pack directory root is inconsistent"), out = packDirectory(), false;
  for (const auto& n : out.nodes) {
    if (!check(n)) return fail(error, "pack directory node is inconsistent"), out = packDirectory(), false;
  }
  return true;
}

const packEntry* packLookup(const char* path, const packDirectory& dir) {
  const packNode* node = findNode(path, dir);
  // A node with children is a folder, whatever its entry bits say; some packs
  // leave them 0, which would otherwise name the first file's member.
  if (node == nullptr || node->firstChild != kPackNone || node->entryIndex >= dir.entries.size()) return nullptr;
  return &dir.entries[node->entryIndex];
}

void packListDirectory(const char* path, const packDirectory& dir, std::vector<std::string>& names) {
  const packNode* node = findNode(path, dir);
  if (node == nullptr) return;
  uint16_t i = node->firstChild;
  // Child names are appended to names without clearing it first, and the walk stops after as many
  // steps as there are nodes.
  for (size_t steps = 0; i != kPackNone && steps < dir.nodes.size(); ++steps) {
    names.emplace_back(nodeName(dir, dir.nodes[i]));
    i = dir.nodes[i].nextSibling;
  }
}
