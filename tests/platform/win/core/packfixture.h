// Temporary data roots with packs made by the pack writer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/packwriter.h"

// A fresh folder under the build tree, removed at the end.
class tempFolder {
 public:
  tempFolder() {
    const char* base = std::getenv("PELMAR_BINARY_DIR");
    std::string root = base ? std::string(base) + "/test-tmp" : std::string("/tmp");
    std::filesystem::create_directories(root);
    std::string tmpl = root + "/packs-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    char* made = mkdtemp(name.data());
    path = made ? made : "";
  }
  ~tempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;  // without a trailing separator
};

inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Bytes that do not compress: a simple generator.
inline std::vector<uint8_t> noiseBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

// Bytes that compress well.
inline std::vector<uint8_t> textBytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("abcdefgh pack text\n"[i % 19]);
  return v;
}

inline void writeLevel(const std::string& folder, int level, const std::vector<packWriterFile>& files) {
  packWriterOutput out;
  std::string error;
  ASSERT_TRUE(packBuild(files, out, &error)) << error;
  ASSERT_TRUE(packWriteLevel(folder, level, out, &error)) << error;
}
