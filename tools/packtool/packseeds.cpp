#include "tools/packtool/packseeds.h"

#include <cstdio>
#include <cstring>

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
    if (!packWriteBytes(folder + "/two.bin", seed)) return false;
    // The same members whose bytes no longer match the directory's CRC: one
    // stored byte changed; the deflated member's CRC changed in both headers.
    std::vector<uint8_t> storedCrc = seed;
    std::vector<uint8_t> deflatedCrc = seed;
    bool stored = false, deflated = false;
    for (size_t i = entryBytes; i + 46 <= seed.size(); ++i) {
      if (seed[i] != 'P' || seed[i + 1] != 'K') continue;
      const bool local = seed[i + 2] == 3 && seed[i + 3] == 4;
      const bool central = seed[i + 2] == 1 && seed[i + 3] == 2;
      const size_t nameAt = i + (local ? 30 : 46);
      if (!(local || central) || nameAt + 7 > seed.size()) continue;
      if (std::memcmp(&seed[nameAt], "a.txt", 5) == 0) {
        deflatedCrc[i + (local ? 14 : 16)] ^= 0x5A;
        deflated = true;
      } else if (local && std::memcmp(&seed[nameAt], "b/c.bin", 7) == 0 && nameAt + 7 + 150 < seed.size()) {
        const size_t extra = size_t(seed[i + 28]) | (size_t(seed[i + 29]) << 8);
        storedCrc[nameAt + 7 + extra + 150] ^= 0x01;
        stored = true;
      }
    }
    return stored && deflated && packWriteBytes(folder + "/crc-stored.bin", storedCrc) &&
           packWriteBytes(folder + "/crc-deflated.bin", deflatedCrc);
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
