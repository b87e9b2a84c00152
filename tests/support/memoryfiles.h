// An in-memory file manager for engine tests: pack paths map to byte arrays.
// Paths are matched case-insensitively with "\" and "/" alike. Reads behave as
// packed files do: a read of 0 bytes gives 0, a read at the end gives -1.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"

// Reads a byte array held by the manager through a pointer, from a cursor that only moves forward;
// it never writes or seeks, and a null pointer stands for a path the manager did not hold.
class memoryFile : public elFile {
 public:
  explicit memoryFile(const std::vector<uint8_t>* bytes) : m_bytes(bytes) {}
  bool isOpen() const override { return m_bytes != nullptr; }
  int32_t read(void* buffer, uint32_t count) override {
    if (!m_bytes) return -1;
    if (count == 0) return 0;
    // left counts the bytes after the cursor. Example: with 10 bytes and the cursor at 8, a read
    // of 5 copies 2, and the next read gives -1.
    uint32_t left = static_cast<uint32_t>(m_bytes->size()) - m_pos;
    uint32_t n = count < left ? count : left;
    if (n == 0) return -1;
    std::memcpy(buffer, m_bytes->data() + m_pos, n);
    m_pos += n;
    return static_cast<int32_t>(n);
  }
  int32_t write(const void*, uint32_t) override { return -1; }
  bool seek(int32_t, int32_t) override { return false; }
  // After close, isOpen is false, reads give -1 and size gives all ones.
  void close() override { m_bytes = nullptr; }
  uint32_t size() const override { return m_bytes ? static_cast<uint32_t>(m_bytes->size()) : 0xFFFFFFFFu; }

 private:
  const std::vector<uint8_t>* m_bytes;
  uint32_t m_pos = 0;
};

// Registers itself as the engine's file manager for its lifetime.
class memoryFileManager : public elFileManager, public elSingleton<elFileManager> {
 public:
  memoryFileManager() : elSingleton<elFileManager>(this) {}

  // Adding a path again replaces its bytes; text is stored without a terminating zero.
  void add(const std::string& path, const std::string& text) { files[key(path)] = std::vector<uint8_t>(text.begin(), text.end()); }
  void add(const std::string& path, const std::vector<uint8_t>& bytes) { files[key(path)] = bytes; }
  void remove(const std::string& path) { files.erase(key(path)); }

  // Every open counts in opens, found or not; a missing path still gives a file object, one whose
  // isOpen is false.
  elSSP<elFile> open(const char* path, uint8_t) override {
    ++opens;
    auto it = files.find(key(path ? path : ""));
    return elSSP<elFile>(new memoryFile(it == files.end() ? nullptr : &it->second));
  }
  bool query(int32_t) override { return false; }
  uint32_t getReadBlock() override { return 0; }
  // Always reports a single pack, number 0.
  void listPacks(std::vector<int32_t>& levels) override { levels.assign(1, 0); }
  bool exists(const char* path) override { return files.count(key(path ? path : "")) != 0; }
  int32_t fileSize(const char* path) override {
    auto it = files.find(key(path ? path : ""));
    return it == files.end() ? -1 : static_cast<int32_t>(it->second.size());
  }
  int32_t queueRead(elFile*, void*, uint32_t, uint8_t) override { return -1; }
  int32_t readStatus(int32_t) override { return 0; }
  bool cancelRead(int32_t, uint8_t) override { return false; }
  bool isBusy() override { return false; }
  void findFiles(const char*, std::vector<std::string>& names) override { names.clear(); }
  void setSwitch(uint8_t) override {}
  void hint(int32_t) override {}

  // Lowers only ASCII A to Z and turns each backslash into a slash, so "Data\A.TXT" and
  // "data/a.txt" share one key.
  static std::string key(const std::string& path) {
    std::string k;
    for (char c : path) k.push_back(c == '\\' ? '/' : static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    return k;
  }

  // Keyed by key(path), so a lookup made directly must pass its path through key first.
  std::map<std::string, std::vector<uint8_t>> files;
  int opens = 0;
};
