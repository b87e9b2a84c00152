// Pack members over arbitrary zip bytes and entry records: the input's first
// 56 bytes replace the two entry records of a fixed directory (files "a.txt"
// and "b\c.bin"), the rest is the zip. The level is mounted from a temporary
// data root and both members are opened and read to the end through both
// streams.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/core/filemanager.h"
#include "tools/packwriter.h"

namespace {

struct fixedDirectory {
  std::string root;
  packWriterOutput images;
  size_t entriesAt = 0;
  fixedDirectory() {
    char tmpl[] = "/tmp/pelmar-fuzz-packmember-XXXXXX";
    root = mkdtemp(tmpl);
    std::vector<uint8_t> text(3000, 'a');
    packBuild({{"a.txt", text, true}, {"b/c.bin", std::vector<uint8_t>(300, 7), false}}, images);
    entriesAt = 8 + 3 * 8;  // root node, then nodes "a.txt", "b", "c.bin"
    packWriteBytes(root + "/vfs.dat", images.dat);
  }
  ~fixedDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fixedDirectory instance;
  fixedDirectory* fixed = &instance;
  if (size < 56) return 0;
  std::vector<uint8_t> bin = fixed->images.bin;
  std::memcpy(bin.data() + fixed->entriesAt, data, 56);
  packWriteBytes(fixed->root + "/vfs.bin", bin);
  packWriteBytes(fixed->root + "/vfs.zip", std::vector<uint8_t>(data + 56, data + size));

  wsFileManager fm;
  fm.setDataRoot(fixed->root);
  if (!fm.mountPacks()) return 0;
  std::vector<uint8_t> buffer(65536);
  for (const char* path : {"a.txt", "b/c.bin", "b"}) {
    for (uint8_t sync : {1, 0}) {
      elSSP<elFile> f = fm.open(path, sync);
      if (!f || !f->isOpen()) continue;
      for (int i = 0; i < 64; ++i) {
        if (f->read(buffer.data(), static_cast<uint32_t>(buffer.size())) <= 0) break;
      }
    }
  }
  fm.fileSize("a.txt");
  return 0;
}
