/*
 * Reads one pack member sequentially, straight from the pack file through a packStream. The
 * constructor asks the file manager which mounted pack holds the path. It has that pack's stream
 * find the member's data offset, sizes, method and CRC, and sets up a raw-deflate inflater when
 * the member is compressed. read hands each call to readStored or readDeflated; both read from the
 * pack at dataOffset plus a running count. While the pack's flag for the member is still zero,
 * read also keeps a CRC over every byte handed out. close ends the inflater and leaves the object
 * closed; the destructor calls it.
 */
#include "platform/win/core/packedfile.h"

#include <zlib.h>

#include <algorithm>

#include "platform/win/core/filemanager.h"

namespace {
// Compressed bytes taken from the pack per read while inflating.
constexpr uint32_t kInputChunk = 64 * 1024;
}  // namespace

wsPackedFile::wsPackedFile(wsFileManager& manager, const char* path, bool loader)
    : m_manager(manager), m_loader(loader) {
  const packEntry* entry = nullptr;
  int packIndex = manager.findInPacks(path, &entry);
  if (packIndex < 0 || entry == nullptr) return;
  wsPackRecord& pack = manager.packRecord(packIndex);
  packStream* stream = loader ? pack.loaderStream.get() : pack.callerStream.get();
  // The entry's position in the directory's entries vector, by pointer difference; it keys both
  // the stream's cache of places and the pack's checked flags.
  const uint32_t index = static_cast<uint32_t>(entry - pack.directory.entries.data());
  // When the zip reader cannot place the member, the constructor returns early and the file stays
  // closed, with m_open false.
  if (!stream->memberPlace(index, entry->centralOffset, m_place)) return;
  // The stream's cache block follows the member's compressed size class; for example a 10000-byte
  // member gives a 16384-byte block.
  stream->setBlockSize(packStream::blockSizeFor(entry->compressedSize));
  if (m_place.method != 0) {
    m_inflate = std::make_unique<z_stream_s>();
    *m_inflate = z_stream_s{};
    // A negative window size selects raw deflate with no zlib header, which is the form a zip
    // member's data takes.
    if (inflateInit2(m_inflate.get(), -MAX_WBITS) != Z_OK) {
      m_inflate.reset();
      return;
    }
    // The input buffer is the compressed size, at least 1 byte and at most 64 KB: a 300-byte
    // member gets 300 bytes, a 1 MB member 65536.
    m_input.resize(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(m_place.compressedSize, 1), kInputChunk)));
  }
  // Acquire pairs with the release store in read, so a member already marked as matched is not
  // checked again.
  if (pack.checked && pack.checked[index].load(std::memory_order_acquire) == 0) {
    m_checked = &pack.checked[index];
    m_crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  }
  m_stream = stream;
  m_open = true;
  m_size = entry->size;
  m_position = 0;
}

wsPackedFile::~wsPackedFile() { close(); }

int32_t wsPackedFile::read(void* buffer, uint32_t count) {
  if (!m_open) return 0;
  // While the manager reports a nonzero read block, every read fails.
  if (m_manager.getReadBlock() != 0) return -1;
  if (count == 0) return 0;
  // Capped so the byte count always fits the int32_t result.
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  const int32_t got = m_inflate ? readDeflated(static_cast<uint8_t*>(buffer), count)
                                : readStored(static_cast<uint8_t*>(buffer), count);
  if (got <= 0) return -1;
  if (m_checked != nullptr) {
    m_crc = static_cast<uint32_t>(crc32(m_crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(got)));
    // The CRC is compared only on the read that hands out the member's last byte, when m_delivered
    // reaches the size from the zip's directory.
    if (m_delivered == m_place.size) {
      // The whole member has been handed out: damaged bytes fail this read.
      if (m_crc != m_place.crc) return -1;
      m_checked->store(1, std::memory_order_release);
      m_checked = nullptr;
    }
  }
  m_position += static_cast<uint32_t>(got);
  return got;
}

// A stored member ends where the zip's directory says either of its sizes
// ends, as the zip reader had it.
int32_t wsPackedFile::readStored(uint8_t* buffer, uint32_t count) {
  // For example, compressedSize 100 and size 120 give 100 readable bytes.
  const uint64_t length = std::min(m_place.compressedSize, m_place.size);
  if (m_delivered >= length) return -1;
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(count, length - m_delivered));
  if (m_stream->readDirect(buffer, want, m_place.dataOffset + m_delivered) != want) return -1;
  m_delivered += want;
  return static_cast<int32_t>(want);
}

int32_t wsPackedFile::readDeflated(uint8_t* buffer, uint32_t count) {
  // Once the stream has ended or every byte is out, each further call gives -1, so the end of a
  // member reads as a failure, not as 0.
  if (m_ended || m_delivered >= m_place.size) return -1;
  z_stream_s& z = *m_inflate;
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(count, m_place.size - m_delivered));
  z.next_out = buffer;
  z.avail_out = want;
  while (z.avail_out > 0) {
    // New input is taken only after the inflater has used all it had, starting at m_consumed, in
    // pieces of at most m_input.size() bytes.
    if (z.avail_in == 0 && m_consumed < m_place.compressedSize) {
      const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(m_input.size(), m_place.compressedSize - m_consumed));
      if (m_stream->readDirect(m_input.data(), chunk, m_place.dataOffset + m_consumed) != chunk) return -1;
      m_consumed += chunk;
      z.next_in = m_input.data();
      z.avail_in = chunk;
    }
    const uInt before = z.avail_out;
    const int r = inflate(&z, Z_SYNC_FLUSH);
    // m_delivered grows by what this round inflated, even when the read fails a moment later.
    m_delivered += before - z.avail_out;
    if (r == Z_STREAM_END) {
      m_ended = true;
      break;
    }
    // Out of input before the end of the stream, or damaged data: the read
    // fails, whatever it had inflated, as the zip reader's did.
    if (r != Z_OK) return -1;
  }
  const uint32_t produced = want - z.avail_out;
  // A read that inflated nothing fails rather than returning 0.
  return produced == 0 ? -1 : static_cast<int32_t>(produced);
}

void wsPackedFile::close() {
  if (m_inflate) {
    inflateEnd(m_inflate.get());
    m_inflate.reset();
  }
  m_input.clear();
  m_input.shrink_to_fit();
  m_stream = nullptr;
  m_checked = nullptr;
  m_open = false;
  // The size goes back to 0xFFFFFFFF, the same value a file that never opened reports.
  m_size = 0xFFFFFFFFu;
}
