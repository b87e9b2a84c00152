/*
 * Turns a list of in-memory files into the three images of one pack level and writes them to disk.
 * packBuild normalises each path into a treeNode tree and appends each member's local header and
 * data to the zip image, stored or raw-deflated. It follows them with the central directory and
 * end record. It then numbers the tree and writes 8-byte node records, 28-byte entry records and
 * the NUL-terminated name table into the .bin, with counts in the .dat. packCollectFolder reads
 * files from disk in sorted order, and packWriteLevel saves the images under packFileName's names.
 */
#include "tools/packwriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

// Little-endian, as zip fields are.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Stores text only when error is non-null. It always returns false, so callers can return its
// result directly.
bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Turns backslashes into slashes and lowercases ASCII letters: "Data\A.TXT" becomes "data/a.txt".
std::string normalise(const std::string& path) {
  std::string s;
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    s.push_back(c);
  }
  return s;
}

// Keeps empty pieces, so "a//b" gives a, "", b and "" gives one empty piece; packBuild rejects
// these.
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t sep = path.find('/', start);
    parts.push_back(path.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return parts;
}

bool deflateRaw(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  // Negative window bits give raw deflate with no zlib wrapper, which is what zip method 8 holds.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound sizes the buffer for one Z_FINISH call. Anything short of Z_STREAM_END counts as
  // failure.
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

// The directory tree while it is built; children keep insertion order.
struct treeNode {
  std::string name;
  int entry = -1;  // file entry index, -1 for a folder
  std::vector<std::unique_ptr<treeNode>> children;
  int index = -1;  // node index in the ".bin" (root: -1)
};

// Linear search that returns the first child with this exact name.
treeNode* childNamed(treeNode& parent, const std::string& name) {
  for (auto& c : parent.children) {
    if (c->name == name) return c.get();
  }
  return nullptr;
}

}  // namespace

// The level is written as two lowercase hex digits: level 10 gives "vfs0a.zip".
std::string packFileName(int level, const char* ext) {
  char buf[32];
  if (level == 0) {
    std::snprintf(buf, sizeof buf, "vfs.%s", ext);
  } else {
    std::snprintf(buf, sizeof buf, "vfs%02x.%s", level, ext);
  }
  return buf;
}

bool packBuild(const std::vector<packWriterFile>& files, packWriterOutput& out, std::string* error) {
  out = packWriterOutput();
  // Entry indices use 14 bits, and 0x3FFF itself marks a folder, so at most 0x3FFF members
  // (indices 0 to 0x3FFE) fit.
  if (files.size() > 0x3FFF) return fail(error, "too many members for one pack");

  treeNode root;
  std::vector<uint8_t> central;
  struct entryRecord {
    uint32_t crc, method, csize, usize, extra, local, centralOffset;
  };
  std::vector<entryRecord> entries;

  for (const auto& f : files) {
    std::string path = normalise(f.path);
    std::vector<std::string> parts = split(path);
    for (const auto& p : parts) {
      if (p.empty()) return fail(error, "empty path component in '" + f.path + "'");
    }
    treeNode* node = &root;
    for (size_t i = 0; i < parts.size(); ++i) {
      treeNode* child = childNamed(*node, parts[i]);
      bool last = i + 1 == parts.size();
      if (child != nullptr) {
        // An existing child is an error when it is the last component (a duplicate path, or a file
        // over an existing folder) or when it is a file (so nothing can go below it). For example,
        // "a" followed by "a/b" fails.
        if (last || child->entry >= 0) return fail(error, "duplicate or conflicting path '" + f.path + "'");
      } else {
        auto made = std::make_unique<treeNode>();
        made->name = parts[i];
        child = made.get();
        node->children.push_back(std::move(made));
      }
      node = child;
    }
    // The entry index matches the member's position in files and in the zip.
    node->entry = static_cast<int>(entries.size());

    // Member data.
    std::vector<uint8_t> packed;
    uint32_t method = 0;
    // Empty data is always stored. Deflated data is kept only if it is strictly smaller.
    if (f.compress && !f.data.empty()) {
      if (!deflateRaw(f.data, packed)) return fail(error, "deflate failed");
      if (packed.size() < f.data.size()) {
        method = 8;
      } else {
        packed.clear();
      }
    }
    const std::vector<uint8_t>& body = method == 8 ? packed : f.data;
    // The CRC covers the uncompressed data, whichever method is used.
    uint32_t crc = static_cast<uint32_t>(crc32(0, f.data.data(), static_cast<uInt>(f.data.size())));
    std::string zipName = path;

    entryRecord e{};
    e.crc = crc;
    e.method = method;
    e.csize = static_cast<uint32_t>(body.size());
    e.usize = static_cast<uint32_t>(f.data.size());
    e.extra = static_cast<uint32_t>(zipName.size());
    // local is the zip offset of this member's header, and centralOffset is relative to the start
    // of the central directory.
    e.local = static_cast<uint32_t>(out.zip.size());
    e.centralOffset = static_cast<uint32_t>(central.size());
    entries.push_back(e);

    std::vector<uint8_t>& z = out.zip;
    // Local header: version 20, no flags, the method, a fixed time and date, CRC, sizes and name
    // length, no extra field, then the name and data.
    put32(z, 0x04034b50);
    put16(z, 20);
    put16(z, 0);
    put16(z, method);
    put16(z, 0);       // time
    put16(z, 0x21);    // date 1980-01-01
    put32(z, crc);
    put32(z, e.csize);
    put32(z, e.usize);
    put16(z, static_cast<uint32_t>(zipName.size()));
    put16(z, 0);
    z.insert(z.end(), zipName.begin(), zipName.end());
    z.insert(z.end(), body.begin(), body.end());

    // The central record repeats those fields, adds comment, disk and attribute fields as zero,
    // and ends with the local header offset.
    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, e.csize);
    put32(central, e.usize);
    put16(central, static_cast<uint32_t>(zipName.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, e.local);
    central.insert(central.end(), zipName.begin(), zipName.end());
  }
  // The central directory follows every member and is closed by the end record: entry counts,
  // directory size and offset, and no comment.
  uint32_t centralStart = static_cast<uint32_t>(out.zip.size());
  out.zip.insert(out.zip.end(), central.begin(), central.end());
  put32(out.zip, 0x06054b50);
  put16(out.zip, 0);
  put16(out.zip, 0);
  put16(out.zip, static_cast<uint32_t>(entries.size()));
  put16(out.zip, static_cast<uint32_t>(entries.size()));
  put32(out.zip, static_cast<uint32_t>(central.size()));
  put32(out.zip, centralStart);
  put16(out.zip, 0);

  // Number the nodes depth-first, build the name table.
  std::vector<treeNode*> order;
  std::vector<uint8_t> names;
  std::vector<uint32_t> nameOffsets;
  // All children of a node are numbered before any grandchildren, so siblings get consecutive
  // indices. The root is not numbered, and index 0 is its first child.
  auto number = [&](auto&& self, treeNode& n) -> void {
    for (auto& c : n.children) {
      c->index = static_cast<int>(order.size());
      order.push_back(c.get());
      nameOffsets.push_back(static_cast<uint32_t>(names.size()));
      names.insert(names.end(), c->name.begin(), c->name.end());
      names.push_back(0);
    }
    for (auto& c : n.children) self(self, *c);
  };
  number(number, root);
  // 0xFFFF is the "no link" value, so every node index must stay below it.
  if (order.size() >= 0xFFFF) return fail(error, "too many nodes for one pack");
  // Name offsets are 18 bits: the low 16 go in the first field and the top 2 in bits 14 and 15 of
  // the entry field.
  if (names.size() > 0x3FFFF) return fail(error, "name table too large for one pack");

  // For nameOffset 0x12345 the first field is 0x2345 and the entry field is entry | 0x4000. A
  // folder's entry is 0x3FFF.
  auto putNode = [&](std::vector<uint8_t>& b, const treeNode& n, uint32_t nameOffset) {
    uint16_t next = 0xFFFF;
    uint16_t child = n.children.empty() ? 0xFFFF : static_cast<uint16_t>(n.children.front()->index);
    put16(b, nameOffset & 0xFFFF);
    put16(b, next);
    put16(b, child);
    uint32_t entry = n.entry >= 0 ? static_cast<uint32_t>(n.entry) : 0x3FFF;
    put16(b, (entry & 0x3FFF) | ((nameOffset >> 16) << 14));
  };
  // The root record sits at offset 0, so node i's record starts at 8 + 8 × i.
  putNode(out.bin, root, 0);
  for (size_t i = 0; i < order.size(); ++i) {
    putNode(out.bin, *order[i], nameOffsets[i]);
  }
  // Sibling links: patch each child's "next" field.
  auto link = [&](auto&& self, treeNode& n) -> void {
    for (size_t i = 0; i + 1 < n.children.size(); ++i) {
      // The +2 skips the name field to reach "next": for child index 3 that is byte 34.
      size_t at = 8 + static_cast<size_t>(n.children[i]->index) * 8 + 2;
      uint16_t next = static_cast<uint16_t>(n.children[i + 1]->index);
      out.bin[at] = static_cast<uint8_t>(next);
      out.bin[at + 1] = static_cast<uint8_t>(next >> 8);
    }
    for (auto& c : n.children) self(self, *c);
  };
  link(link, root);
  // Each entry record is seven 32-bit fields (28 bytes), in member order; the name table follows
  // the last one.
  for (const auto& e : entries) {
    put32(out.bin, e.crc);
    put32(out.bin, e.method);
    put32(out.bin, e.csize);
    put32(out.bin, e.usize);
    put32(out.bin, e.extra);
    put32(out.bin, e.local);
    put32(out.bin, e.centralOffset);
  }
  out.bin.insert(out.bin.end(), names.begin(), names.end());

  // The last three fields are the node count, the entry count and the name-table byte count.
  put16(out.dat, 0xFFEE);
  put16(out.dat, 512);
  put32(out.dat, static_cast<uint32_t>(order.size()));
  put32(out.dat, static_cast<uint32_t>(entries.size()));
  put32(out.dat, static_cast<uint32_t>(names.size()));
  return true;
}

bool packWriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Reports whether the stream is still good after the write.
  return static_cast<bool>(f);
}

bool packWriteLevel(const std::string& folder, int level, const packWriterOutput& images, std::string* error) {
  if (level < 0 || level > 10) return fail(error, "pack level must be 0 to 10");
  std::error_code ec;
  // The error is ignored here; a folder that cannot be made shows up as a failed write below.
  std::filesystem::create_directories(folder, ec);
  // A trailing slash is not doubled, and an empty folder writes into the current directory.
  std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (!packWriteBytes(base + packFileName(level, "zip"), images.zip) ||
      !packWriteBytes(base + packFileName(level, "dat"), images.dat) ||
      !packWriteBytes(base + packFileName(level, "bin"), images.bin))
    return fail(error, "cannot write the pack files in '" + folder + "'");
  return true;
}

bool packCollectFolder(const std::string& folder, std::vector<packWriterFile>& files, bool compress,
                       std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail(error, "not a folder: '" + folder + "'");
  std::vector<fs::path> found;
  // An error stops the walk and is reported just below.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) found.push_back(it->path());
  }
  if (ec) return fail(error, "cannot list '" + folder + "'");
  // Sorting makes the member order, and so the output bytes, independent of the order the
  // directory is listed in.
  std::sort(found.begin(), found.end());
  for (const auto& p : found) {
    packWriterFile f;
    // generic_string gives forward slashes on every platform.
    f.path = fs::relative(p, folder, ec).generic_string();
    std::ifstream in(p, std::ios::binary);
    if (!in) return fail(error, "cannot read '" + p.string() + "'");
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f.compress = compress;
    files.push_back(std::move(f));
  }
  return true;
}
