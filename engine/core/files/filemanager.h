// The file interface of the engine: opening files by path, existence and size
// queries, asynchronous read requests polled by id, and directory listings.
//
// Paths: an optional "raw:" prefix (any letter case) names a loose file under
// the data root; anything else names a pack member. At most 127 characters
// after the prefix are used; lookups are lower-case with "\" separators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/files/file.h"
#include "engine/core/memory/ssp.h"

// States of an asynchronous read request.
enum elReadState : int32_t {
  kReadInvalid = 0,    // id below 0
  kReadQueued = 1,
  kReadBusy = 2,       // being read, or an id the manager does not know
  kReadDone = 3,       // every byte read
  kReadShort = 4,      // fewer bytes than asked
  kReadCancelled = 5,
};

class elFileManager {
 public:
  virtual ~elFileManager() = default;

  // Null for a pack path while no pack is mounted; otherwise a file object
  // that may be closed when the path is missing.
  virtual elSSP<elFile> open(const char* path, uint8_t synchronous) = 0;
  // A platform query; false on this platform.
  virtual bool query(int32_t what) = 0;
  // Packed files refuse to read while this is not 0; always 0 here.
  virtual uint32_t getReadBlock() = 0;
  // Replaced by the level number of every mounted pack, in mount order.
  virtual void listPacks(std::vector<int32_t>& levels) = 0;
  virtual bool exists(const char* path) = 0;
  // -1 for a pack path that is not found.
  virtual int32_t fileSize(const char* path) = 0;
  // The file must stay open until the request has finished.
  virtual int32_t queueRead(elFile* file, void* buffer, uint32_t size, uint8_t chunked) = 0;
  // A finished state (3-5) is reported once.
  virtual int32_t readStatus(int32_t id) = 0;
  virtual bool cancelRead(int32_t id, uint8_t noWait) = 0;
  virtual bool isBusy() = 0;
  // Replaced by the names directly under the directory, pack by pack.
  virtual void findFiles(const char* directory, std::vector<std::string>& names) = 0;
  // Stores the byte; nothing reads it.
  virtual void setSwitch(uint8_t value) = 0;
  // Does nothing on this platform.
  virtual void hint(int32_t value) = 0;
};
