// Pack directory reader over arbitrary bytes: the first 16 bytes are taken as
// the ".dat" header, the rest as the ".bin" tree; then a few lookups and a
// listing walk the decoded tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/core/packdirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  packHeader header;
  if (!packParseHeader(data, size, header)) return 0;
  size_t headerSize = size < kPackHeaderSize ? size : kPackHeaderSize;
  packDirectory dir;
  if (!packParseDirectory(data + headerSize, size - headerSize, header, dir)) return 0;
  static const char* paths[] = {"a", "a\\b", "scripts\\version.luac", "", "\\", "x\\y\\z\\w"};
  for (const char* p : paths) {
    const packEntry* e = packLookup(p, dir);
    if (e != nullptr && e->size == 0xDEADBEEF) return 0;
    std::vector<std::string> names;
    packListDirectory(p, dir, names);
  }
  // Walk every top-level name as a path too.
  std::vector<std::string> top;
  for (size_t i = 0; i < dir.nodes.size() && i < 64; ++i) {
    std::string name(dir.names.data() + dir.nodes[i].nameOffset);
    packLookup(name.c_str(), dir);
  }
  return 0;
}
