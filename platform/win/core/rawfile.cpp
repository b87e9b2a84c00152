/*
 * Wraps a host file as an elFile. It reads either synchronously through the host handle's own
 * position, or with one overlapped read at a time at m_position. In overlapped mode, read runs
 * beginRead, waitRead and completeRead in a row; the streamer may call them separately. m_pending
 * marks a read in flight, and m_finished holds a result that waitRead collected before
 * completeRead takes it.
 */
#include "platform/win/core/rawfile.h"

wsRawFile::wsRawFile(const char* hostPath, bool overlapped) : m_overlapped(overlapped) {
  if (!m_file.open(hostPath)) return;
  int64_t size = m_file.size();
  // A negative size gives 0; a size over 4 GB is capped at 0xFFFFFFFF.
  m_size = size < 0 ? 0 : size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

wsRawFile::~wsRawFile() { close(); }

void wsRawFile::close() {
  // The read in flight is cancelled before its handle is closed.
  m_read.cancel();
  m_pending = nullptr;
  m_finished = -1;
  m_file.close();
}

int32_t wsRawFile::read(void* buffer, uint32_t count) {
  if (!m_file.isOpen()) return -1;
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  if (!m_overlapped) {
    int64_t got = m_file.read(buffer, count);
    if (got < 0) return -1;
    m_position += static_cast<uint32_t>(got);
    return static_cast<int32_t>(got);
  }
  uint32_t asked = beginRead(count, buffer);
  // At the end of the file nothing starts and the read returns 0.
  if (asked == 0) return 0;
  if (!waitRead() || !completeRead()) return -1;
  // Returns the bytes asked for, while completeRead moves the position by the bytes that arrived.
  return static_cast<int32_t>(asked);
}

uint32_t wsRawFile::beginRead(uint32_t count, void* buffer) {
  if (!m_file.isOpen() || m_pending != nullptr) return 0;
  // For example, size 1000, position 900 and count 500 start a 100-byte read.
  uint32_t left = m_position < m_size ? m_size - m_position : 0;
  if (count > left) count = left;
  if (count == 0) return 0;
  if (!m_read.start(m_file, buffer, count, m_position)) return 0;
  m_pending = buffer;
  m_finished = -1;
  return count;
}

bool wsRawFile::waitRead() {
  if (m_pending == nullptr) return false;
  // A result already collected is kept, without polling again.
  if (m_finished >= 0) return true;
  int64_t got = 0;
  bool failed = false;
  if (!m_read.poll(true, &got, &failed)) {
    m_pending = nullptr;
    return false;
  }
  m_finished = got;
  return true;
}

bool wsRawFile::completeRead() {
  if (m_pending == nullptr) return false;
  int64_t got = m_finished;
  // Without an earlier waitRead, this polls without waiting: a read still running returns false
  // and stays pending, while a failed one is dropped.
  if (got < 0) {
    bool failed = false;
    if (!m_read.poll(false, &got, &failed)) {
      if (failed) m_pending = nullptr;
      return false;
    }
  }
  uint64_t next = static_cast<uint64_t>(m_position) + static_cast<uint64_t>(got);
  // The position never passes the file's size.
  m_position = next > m_size ? m_size : static_cast<uint32_t>(next);
  m_pending = nullptr;
  m_finished = -1;
  return true;
}

void wsRawFile::cancelRead() {
  m_read.cancel();
  m_pending = nullptr;
  m_finished = -1;
}

void wsRawFile::rewind() {
  m_position = 0;
  // Synchronous reads use the handle's own position, so it is rewound too; overlapped reads use
  // only m_position.
  if (!m_overlapped) m_file.seek(0, 0);
}
