// A save device over byte arrays in memory, for tests and fuzzers: the same
// rules as the desktop device (a write never grows a file, one open file at a
// time, a file made by create reaches `files` only with its first commit),
// with counters and failure switches.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/files/savedevice.h"
#include "engine/core/singleton.h"

class memorySaveDevice : public elSaveDevice, public elSingleton<elSaveDevice> {
 public:
  memorySaveDevice() : elSingleton<elSaveDevice>(this) {}

  bool exists(const char* name) override { return name && (files.count(name) != 0 || made.count(name) != 0); }
  bool create(const char* name, uint32_t size) override {
    if (!name || failCreate) return false;
    made[name].assign(size, 0);
    return true;
  }
  bool open(const char* name, int32_t mode) override {
    ++opens;
    if (mode < modeRead || mode > modeReadWriteAlt || !name || !exists(name)) return false;
    if (mode != modeRead && failOpenForWriting) return false;
    openName = name;
    openMode = mode;
    pending = made.count(name) ? made[name] : files[name];
    writeFailed = false;
    return true;
  }
  bool close() override {
    bool ok = true;
    if (openMode == modeReadWrite || openMode == modeReadWriteAlt) {
      if (writeFailed) ok = false;
      else if (failCommit) {
        ok = false;
        made.erase(openName);  // a failed first commit loses the made file
      } else {
        files[openName] = pending;
        made.erase(openName);
      }
    }
    openMode = 0;
    openName.clear();
    return ok;
  }
  uint32_t getSize() override { return openMode ? static_cast<uint32_t>(pending.size()) : 0; }
  bool remove(const char* name) override {
    if (!name) return false;
    const bool wasMade = made.erase(name) != 0;
    return files.erase(name) != 0 || wasMade;
  }
  bool read(uint32_t offset, void* buffer, uint32_t length, uint32_t& bytesRead) override {
    bytesRead = 0;
    if (!openMode || failRead) return false;
    if (offset >= pending.size()) return true;
    bytesRead = std::min<uint32_t>(length, static_cast<uint32_t>(pending.size() - offset));
    std::memcpy(buffer, pending.data() + offset, bytesRead);
    return true;
  }
  bool write(uint32_t offset, const void* data, uint32_t length) override {
    ++writes;
    if (openMode != modeReadWrite && openMode != modeReadWriteAlt) return false;
    if (failWrite || static_cast<uint64_t>(offset) + length > pending.size()) {
      writeFailed = true;
      return false;
    }
    std::memcpy(pending.data() + offset, data, length);
    return true;
  }
  elSaveAccountService* getAccountService() override { return nullptr; }
  elSaveBannerService* getBannerService() override { return nullptr; }
  elSaveErrorService* getErrorService() override { return nullptr; }
  int32_t initialisePlatform() override { ++initialisations; return 0; }
  elSaveLogoService* getLogoService() override { return nullptr; }
  elSaveDevicePC* getPCInterface() override { return nullptr; }

  // What stands under each name, as on disk.
  std::map<std::string, std::vector<uint8_t>> files;
  // Files create made that no commit has put under their names yet.
  std::map<std::string, std::vector<uint8_t>> made;
  int opens = 0;
  int writes = 0;
  int initialisations = 0;
  bool failCreate = false;
  bool failOpenForWriting = false;
  bool failRead = false;
  bool failWrite = false;
  bool failCommit = false;

 private:
  std::string openName;
  int32_t openMode = 0;
  std::vector<uint8_t> pending;
  bool writeFailed = false;
};
