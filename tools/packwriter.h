// Writes the three files of one pack level: the zip with every member, the
// ".dat" header and the ".bin" directory tree. Used by the data build and by
// tests to make fixtures, including damaged ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct packWriterFile {
  std::string path;  // "/" or "\" separators; stored lower-case
  std::vector<uint8_t> data;
  bool compress = true;  // deflate (a member that does not shrink is stored)
};

struct packWriterOutput {
  std::vector<uint8_t> dat;
  std::vector<uint8_t> bin;
  std::vector<uint8_t> zip;
};

// "vfs.dat" for level 0, "vfs%02x.dat" for levels 1-10; `ext` without dot.
std::string packFileName(int level, const char* ext);

// Builds the three images. False (with a reason) for an empty or duplicate
// path, a path that is both a file and a folder, or more members or names
// than the format can address.
bool packBuild(const std::vector<packWriterFile>& files, packWriterOutput& out, std::string* error = nullptr);

// Writes a built level into `folder` under its level's three names.
bool packWriteLevel(const std::string& folder, int level, const packWriterOutput& images, std::string* error = nullptr);

// Collects every regular file under `folder` (paths relative to it).
bool packCollectFolder(const std::string& folder, std::vector<packWriterFile>& files, bool compress,
                       std::string* error = nullptr);

// Little helpers for fixtures.
bool packWriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
