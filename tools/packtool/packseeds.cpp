#include "tools/packtool/packseeds.h"

#include <cstdio>

#include "tools/packwriter.h"

namespace {

bool build(const std::vector<packWriterFile>& files, packWriterOutput& images) {
  std::string error;
  if (packBuild(files, images, &error)) return true;
  std::fprintf(stderr, "pack seeds: %s\n", error.c_str());
  return false;
}

}  // namespace

bool writePackSeeds(const std::string& kind, const std::string& folder) {
  packWriterOutput images;
  if (kind == "member") {
    // The same directory as the member fuzzer's: its entry records sit after
    // the root node and the nodes "a.txt", "b" and "c.bin".
    if (!build({{"a.txt", std::vector<uint8_t>(3000, 'a'), true}, {"b/c.bin", std::vector<uint8_t>(300, 7), false}},
               images))
      return false;
    const size_t entriesAt = 8 + 3 * 8, entryBytes = 56;
    if (images.bin.size() < entriesAt + entryBytes) return false;
    std::vector<uint8_t> seed(images.bin.begin() + entriesAt, images.bin.begin() + entriesAt + entryBytes);
    seed.insert(seed.end(), images.zip.begin(), images.zip.end());
    return packWriteBytes(folder + "/two.bin", seed);
  }
  if (kind == "directory") {
    // Files at three depths and a folder beside a file: header then tree.
    if (!build({{"a/b/c", {1}, false}, {"a/d", {2}, false}, {"e", {3}, false}}, images)) return false;
    std::vector<uint8_t> seed = images.dat;
    seed.insert(seed.end(), images.bin.begin(), images.bin.end());
    return packWriteBytes(folder + "/tree.bin", seed);
  }
  std::fprintf(stderr, "no pack seeds of kind %s\n", kind.c_str());
  return false;
}
