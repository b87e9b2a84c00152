// The file stream a pack's zip is read through: a 128 KB block cache and a
// read-ahead of the next block, both over host files. The zip reader sees it
// through its file functions; every reader keeps its own read position (a
// cursor), and the cache is locked, so readers on different threads never
// move each other's position.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <minizip/ioapi.h>

#include "platform/host/os/asyncfile.h"

constexpr uint32_t kPackBlockSize = 128 * 1024;

// Where a member's data lies in the zip and what the zip's own directory
// says of it, as the zip reader found it when the member was first opened.
struct packMemberPlace {
  uint64_t dataOffset = 0;  // first byte of the stored or deflated data; 0 until found
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint32_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;     // CRC-32 of the member's bytes
};

class packStream {
 public:
  packStream();
  ~packStream();
  packStream(const packStream&) = delete;
  packStream& operator=(const packStream&) = delete;

  // Opens both handles on the zip; false when either fails or the file is
  // 4 GB or larger.
  bool open(const char* path);
  void close();
  bool isOpen() const { return m_sync.isOpen(); }
  uint64_t fileSize() const { return m_fileSize; }

  // Block size class for a member of `compressedSize` bytes: 8, 16, 32, 64
  // or 128 KB.
  static uint32_t blockSizeFor(uint32_t compressedSize);
  void setBlockSize(uint32_t size);

  // Delivers `count` bytes at `position` (advanced), through the cache.
  // -1 on failure, including a read that reaches past the end of the zip.
  int64_t read(uint64_t& position, uint32_t count, void* buffer);

  // Reads `count` bytes at `offset` into `buffer`, taking the pending
  // read-ahead when it was made for this offset, then starts the read-ahead
  // of the following block. Returns the bytes read or -1.
  int64_t fetch(void* buffer, uint32_t count, uint64_t offset);

  // File functions for the zip reader: pass this stream as the "path".
  zlib_filefunc64_def* fileFunctions() { return &m_functions; }

  // The place of the member with index `index` in the pack's directory, whose
  // record lies `centralOffset` bytes into the zip's central directory. The
  // first request opens the member with the zip reader (which checks its
  // directory record and local header); later requests are answered from
  // what that open found, without reading the zip. False when the zip reader
  // cannot open the member.
  bool memberPlace(uint32_t index, uint32_t centralOffset, packMemberPlace& out);

  // Reads `count` bytes at `offset` straight from the zip file into
  // `buffer`, past the cache (safe on any thread). -1 when the range runs
  // past the end of the zip or the read fails.
  int64_t readDirect(void* buffer, uint32_t count, uint64_t offset) const;

  // Counters for tests: direct reads and read-ahead blocks taken.
  uint32_t directReads() const { return m_directReads; }
  uint32_t readAheadHits() const { return m_readAheadHits; }

 private:
  int64_t readLocked(uint64_t& position, uint32_t count, uint8_t* out);
  int64_t fetchLocked(uint8_t* buffer, uint32_t count, uint64_t offset);
  void dropReadAhead();

  std::mutex m_lock;
  hostFile m_sync;
  hostFile m_overlapped;
  uint64_t m_fileSize = 0;
  uint64_t m_lastRefill = 0;
  uint8_t* m_cache = nullptr;
  uint8_t* m_ahead = nullptr;
  uint64_t m_cacheStart = 0;
  uint64_t m_cacheEnd = 0;
  hostAsyncRead m_aheadRead;
  uint64_t m_aheadOffset = 0;
  uint32_t m_aheadCount = 0;
  bool m_aheadPending = false;
  uint32_t m_blockSize = kPackBlockSize;
  uint32_t m_directReads = 0;
  uint32_t m_readAheadHits = 0;
  zlib_filefunc64_def m_functions{};

  // The zip reader that finds members' places, and what it found.
  std::mutex m_placeLock;
  void* m_zip = nullptr;
  uint64_t m_directoryStart = 0;
  std::vector<packMemberPlace> m_places;
};
