/*
 * Implements packStream: a block cache and one overlapped read-ahead over the pack file. A set of
 * zip-reader file functions uses a packCursor as its handle, so each zip reader keeps its own
 * position while sharing the cache. readLocked serves bytes from the cache and refills it through
 * fetchLocked. fetchLocked takes a matching read-ahead (swapping buffers on a cache refill), reads
 * the rest synchronously, then starts the next read-ahead. memberPlace opens the zip once through
 * these functions and remembers each member's place; readDirect reads past the cache. m_lock
 * guards the cache and read-ahead, m_placeLock the zip reader and the remembered places.
 */
#include "platform/win/core/packstream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <minizip/unzip.h>

namespace {

// Both buffers are allocated with this alignment, and close must pass the same value when deleting
// them.
constexpr std::align_val_t kBufferAlign{256};

// One zip reader's position over a shared stream.
struct packCursor {
  packStream* stream;
  uint64_t position;
};

// The filename the zip reader passes is the packStream itself, as memberPlace supplies it. Only
// read mode is accepted, and each open gets a new cursor at 0.
voidpf ZCALLBACK cursorOpen(voidpf, const void* filename, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || filename == nullptr) return nullptr;
  auto* stream = const_cast<packStream*>(static_cast<const packStream*>(filename));
  if (!stream->isOpen()) return nullptr;
  return new (std::nothrow) packCursor{stream, 0};
}

uLong ZCALLBACK cursorRead(voidpf, voidpf handle, void* buf, uLong size) {
  auto* c = static_cast<packCursor*>(handle);
  // A request over 32 bits reads nothing.
  if (size > 0xFFFFFFFFul) return 0;
  int64_t got = c->stream->read(c->position, static_cast<uint32_t>(size), buf);
  // The stream's read advances the cursor's position through the reference; its -1 reaches the zip
  // reader as 0 bytes.
  return got < 0 ? 0 : static_cast<uLong>(got);
}

uLong ZCALLBACK cursorWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK cursorTell(voidpf, voidpf handle) { return static_cast<packCursor*>(handle)->position; }

// Seeks are bounded by the file size: SEEK_END with offset 0 lands at fileSize, and any target
// beyond it fails with -1, leaving the position unchanged.
long ZCALLBACK cursorSeek(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
  auto* c = static_cast<packCursor*>(handle);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = c->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = c->stream->fileSize(); break;
    default: return -1;
  }
  uint64_t target = base + offset;
  if (target > c->stream->fileSize()) return -1;
  c->position = target;
  return 0;
}

int ZCALLBACK cursorClose(voidpf, voidpf handle) {
  // Frees the cursor that cursorOpen allocated.
  delete static_cast<packCursor*>(handle);
  return 0;
}

int ZCALLBACK cursorError(voidpf, voidpf) { return 0; }

}  // namespace

packStream::packStream() {
  m_functions.zopen64_file = cursorOpen;
  m_functions.zread_file = cursorRead;
  m_functions.zwrite_file = cursorWrite;
  m_functions.ztell64_file = cursorTell;
  m_functions.zseek64_file = cursorSeek;
  m_functions.zclose_file = cursorClose;
  m_functions.zerror_file = cursorError;
  m_functions.opaque = nullptr;
}

packStream::~packStream() { close(); }

bool packStream::open(const char* path) {
  close();
  // m_sync serves the blocking reads and readDirect; m_overlapped serves only the read-ahead.
  if (!m_sync.open(path) || !m_overlapped.open(path)) {
    close();
    return false;
  }
  int64_t size = m_sync.size();
  // Files of 4 GB or more are refused, as is a size the host cannot report.
  if (size < 0 || static_cast<uint64_t>(size) >= 0x100000000ull) {
    close();
    return false;
  }
  m_fileSize = static_cast<uint64_t>(size);
  m_cache = new (kBufferAlign, std::nothrow) uint8_t[kPackBlockSize];
  m_ahead = new (kBufferAlign, std::nothrow) uint8_t[kPackBlockSize];
  if (m_cache == nullptr || m_ahead == nullptr) {
    close();
    return false;
  }
  m_cacheStart = m_cacheEnd = 0;
  m_blockSize = kPackBlockSize;
  return true;
}

void packStream::close() {
  {
    // The zip reader is closed first, under its own lock. Its close callback frees its cursor
    // before the stream it reads through is torn down.
    std::lock_guard<std::mutex> places(m_placeLock);
    if (m_zip != nullptr) unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    m_places.clear();
  }
  std::lock_guard<std::mutex> lock(m_lock);
  // A pending read-ahead is cancelled before the buffer it writes into is freed.
  dropReadAhead();
  m_sync.close();
  m_overlapped.close();
  if (m_cache) ::operator delete[](m_cache, kBufferAlign);
  if (m_ahead) ::operator delete[](m_ahead, kBufferAlign);
  m_cache = m_ahead = nullptr;
  m_cacheStart = m_cacheEnd = 0;
  m_fileSize = 0;
}

// For example 8191 gives 8192, 8192 gives 16384, and 70000 gives 131072.
uint32_t packStream::blockSizeFor(uint32_t compressedSize) {
  if (compressedSize <= 8191) return 8192;
  if (compressedSize <= 16383) return 16384;
  if (compressedSize <= 32767) return 32768;
  if (compressedSize <= 65535) return 65536;
  return kPackBlockSize;
}

void packStream::setBlockSize(uint32_t size) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Clamping keeps every block within the allocated buffers: 0 becomes 1, and anything over 128 KB
  // becomes 128 KB.
  m_blockSize = std::clamp<uint32_t>(size, 1, kPackBlockSize);
}

void packStream::dropReadAhead() {
  if (m_aheadPending) {
    m_aheadRead.cancel();
    m_aheadPending = false;
  }
}

int64_t packStream::read(uint64_t& position, uint32_t count, void* buffer) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_cache == nullptr) return -1;
  return readLocked(position, count, static_cast<uint8_t*>(buffer));
}

int64_t packStream::readLocked(uint64_t& position, uint32_t count, uint8_t* out) {
  uint32_t delivered = 0;
  for (;;) {
    // A cache filled under a larger block size is cut to the current block, so it never serves
    // more than one block.
    if (m_cacheEnd - m_cacheStart > m_blockSize) m_cacheEnd = m_cacheStart + m_blockSize;
    if (position >= m_cacheStart && position < m_cacheEnd) {
      uint64_t have = std::min<uint64_t>(m_cacheEnd - position, count - delivered);
      std::memcpy(out + delivered, m_cache + (position - m_cacheStart), static_cast<size_t>(have));
      delivered += static_cast<uint32_t>(have);
      position += have;
    }
    if (delivered == count) return delivered;

    // Refill at the read position.
    if (position >= m_fileSize) return -1;
    uint64_t start = position;
    // The read-ahead serves the refill only when the block taken from it holds
    // the position: the block size may have shrunk since it was started.
    if (m_aheadPending && position >= m_aheadOffset &&
        position < m_aheadOffset + std::min(m_aheadCount, m_blockSize)) {
      start = m_aheadOffset;
    } else if (position + m_blockSize > m_fileSize || (position < m_cacheStart && position + m_blockSize > m_cacheStart)) {
      // Near the end of the file, or just before the cached range: the zip
      // reader searches backwards from the end for its directory in small
      // overlapping steps. The block ends at the end of the file, or where
      // the wanted bytes end, so that the steps that follow are served from
      // it instead of each refetching a block.
      uint64_t wantedEnd = position + (count - delivered);
      // For example, with fileSize 1000000, a 131072-byte block and position 990000, end is
      // 1000000 and start 868928, so the block holds the file's last 131072 bytes.
      uint64_t end = position + m_blockSize > m_fileSize ? m_fileSize : std::min(wantedEnd, m_fileSize);
      start = std::min(position, end > m_blockSize ? end - m_blockSize : 0);
    }
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(m_blockSize, m_fileSize - start));
    int64_t got = fetchLocked(m_cache, want, start);
    if (got <= 0) {
      m_cacheStart = m_cacheEnd = 0;
      return -1;
    }
    m_lastRefill = start;
    m_cacheStart = start;
    m_cacheEnd = start + static_cast<uint64_t>(got);
    // A short fetch that does not reach the position fails the read instead of looping.
    if (position < m_cacheStart || position >= m_cacheEnd) return -1;
  }
}

int64_t packStream::fetch(void* buffer, uint32_t count, uint64_t offset) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_cache == nullptr) return -1;
  return fetchLocked(static_cast<uint8_t*>(buffer), count, offset);
}

int64_t packStream::fetchLocked(uint8_t* buffer, uint32_t count, uint64_t offset) {
  uint32_t had = 0;
  // A pending read-ahead is always waited for and collected before any other read, even when it
  // was made for another offset; in that case its bytes are dropped.
  if (m_aheadPending) {
    int64_t got = 0;
    bool failed = false;
    bool ok = m_aheadRead.poll(true, &got, &failed);
    m_aheadPending = false;
    // A failed read-ahead fails the fetch, without trying a synchronous read.
    if (!ok) return -1;
    if (m_aheadOffset == offset) {
      had = static_cast<uint32_t>(std::min<int64_t>(got, count));
      if (buffer == m_cache) {
        // A refill takes the read-ahead's buffer as the new cache instead
        // of copying it; the old cache becomes the next read-ahead's buffer.
        std::swap(m_cache, m_ahead);
        buffer = m_cache;
      } else {
        std::memcpy(buffer, m_ahead, had);
      }
      ++m_readAheadHits;
    }
  }
  if (had < count) {
    // Whatever the read-ahead did not cover is read synchronously right after it.
    int64_t got = m_sync.readAt(buffer + had, count - had, static_cast<int64_t>(offset + had));
    if (got < 0) return -1;
    ++m_directReads;
    had += static_cast<uint32_t>(got);
  }
  // Every fetch that leaves bytes after it starts a one-block read-ahead there, so sequential
  // refills are mostly served from it.
  if (offset + count < m_fileSize) {
    uint32_t next = std::min<uint32_t>(m_blockSize, kPackBlockSize);
    m_aheadOffset = offset + count;
    m_aheadCount = next;
    if (m_aheadRead.start(m_overlapped, m_ahead, next, static_cast<int64_t>(m_aheadOffset))) m_aheadPending = true;
  }
  return had;
}

bool packStream::memberPlace(uint32_t index, uint32_t centralOffset, packMemberPlace& out) {
  std::lock_guard<std::mutex> lock(m_placeLock);
  // A dataOffset of 0 marks a slot not yet filled; slots added by resize keep that default.
  if (index < m_places.size() && m_places[index].dataOffset != 0) {
    out = m_places[index];
    return true;
  }
  if (!isOpen()) return false;
  if (m_zip == nullptr) {
    unzFile zip = unzOpen2_64(this, &m_functions);
    if (zip == nullptr) return false;
    // The central directory's start is where the reader stands after opening.
    unz64_file_pos first{};
    // Right after opening, the reader stands on the first member; that record's position is taken
    // as the central directory's start, and centralOffset counts from it.
    if (unzGetFilePos64(zip, &first) != UNZ_OK) {
      unzClose(zip);
      return false;
    }
    m_zip = zip;
    m_directoryStart = first.pos_in_zip_directory;
  }
  unzFile zip = static_cast<unzFile>(m_zip);
  unz64_file_pos pos{};
  pos.pos_in_zip_directory = m_directoryStart + centralOffset;
  pos.num_of_file = index;
  if (unzGoToFilePos64(zip, &pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return false;
  unz_file_info64 info{};
  const bool known = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
  packMemberPlace place;
  // Taken after opening the member, so it points past the local header to the stored or deflated
  // bytes.
  place.dataOffset = static_cast<uint64_t>(unzGetCurrentFileZStreamPos64(zip));
  place.compressedSize = info.compressed_size;
  place.size = info.uncompressed_size;
  place.method = static_cast<uint32_t>(info.compression_method);
  place.crc = static_cast<uint32_t>(info.crc);
  unzCloseCurrentFile(zip);
  // Only stored and deflated members are remembered; a zero data offset counts as not found.
  if (!known || place.dataOffset == 0 || (place.method != 0 && place.method != Z_DEFLATED)) return false;
  if (index >= m_places.size()) m_places.resize(static_cast<size_t>(index) + 1);
  m_places[index] = place;
  out = place;
  return true;
}

int64_t packStream::readDirect(void* buffer, uint32_t count, uint64_t offset) const {
  // The range check cannot overflow: with fileSize 100, offset 90 and count 20, count exceeds 10
  // and the read fails. A short read also gives -1.
  if (!m_sync.isOpen() || offset > m_fileSize || count > m_fileSize - offset) return -1;
  const int64_t got = m_sync.readAt(buffer, count, static_cast<int64_t>(offset));
  return got == static_cast<int64_t>(count) ? got : -1;
}
