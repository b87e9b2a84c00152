// Makes one pack level (zip, ".dat" header and ".bin" directory) from every
// file under a folder.
//
//   pelmar_packtool <source folder> <output folder> [level 0-10] [--store]
//   pelmar_packtool --seeds member|directory <folder>   fuzzing seeds of the pack readers
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/packtool/packseeds.h"
#include "tools/packwriter.h"

int main(int argc, char** argv) {
  // The seeds mode needs exactly three arguments and is checked before any positional parsing.
  if (argc == 4 && std::strcmp(argv[1], "--seeds") == 0) return writePackSeeds(argv[2], argv[3]) ? 0 : 1;
  const char* source = nullptr;
  const char* output = nullptr;
  int level = 0;
  bool compress = true;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    // --store may appear in any position.
    if (std::strcmp(argv[i], "--store") == 0) {
      compress = false;
    } else if (positional == 0) {
      source = argv[i];
      ++positional;
    } else if (positional == 1) {
      output = argv[i];
      ++positional;
    } else if (positional == 2) {
      char* end = nullptr;
      long v = std::strtol(argv[i], &end, 10);
      // The level must parse entirely as a decimal integer from 0 to 10. Input such as "3x" or
      // "-1" exits with 2.
      if (end == argv[i] || *end != '\0' || v < 0 || v > 10) {
        std::fprintf(stderr, "pack level must be 0 to 10: %s\n", argv[i]);
        return 2;
      }
      level = static_cast<int>(v);
      ++positional;
    } else {
      // A fourth positional argument pushes the count past 3, which triggers the usage message
      // below.
      positional = 99;
    }
  }
  if (source == nullptr || output == nullptr || positional > 3) {
    std::fprintf(stderr, "usage: %s <source folder> <output folder> [level 0-10] [--store]\n", argv[0]);
    return 2;
  }
  std::vector<packWriterFile> files;
  std::string error;
  packWriterOutput images;
  // The steps stop at the first failure, and each one fills error with its reason.
  if (!packCollectFolder(source, files, compress, &error) || !packBuild(files, images, &error) ||
      !packWriteLevel(output, level, images, &error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
  // The byte count reported is the zip image's size only.
  std::printf("pack level %d: %zu files, %zu bytes\n", level, files.size(), images.zip.size());
  return 0;
}
