/*
 * Wraps a host file handle and, when the file's size at opening is between 1 byte and just under 1
 * GB (0x40000000), maps all of it so that read copies from the view instead of calling the handle.
 * m_position is kept by this class for both read paths, and write raises m_size when it passes the
 * end. Each constructor calls takeSize only after its open succeeds. After a failed open the
 * object stays closed, and read, write, seek and setSize return -1 or false.
 */
#include "platform/win/core/hostfile.h"

#include <cstring>

wsHostFile::wsHostFile(const char* path, bool write) : m_name(path ? path : "") {
  if (!m_file.open(path, write)) return;
  takeSize();
}

// Mode::create goes through create; readWrite opens with write access and read opens read-only.
wsHostFile::wsHostFile(const char* path, Mode mode) : m_name(path ? path : "") {
  if (mode == Mode::create) {
    if (!m_file.create(path)) return;
  } else if (!m_file.open(path, mode == Mode::readWrite)) {
    return;
  }
  takeSize();
}

void wsHostFile::takeSize() {
  int64_t size = m_file.size();
  // A failed size query (negative) counts as size 0; an empty file or one of 1 GB or more stays
  // unmapped and is read through the handle.
  m_size = size < 0 ? 0 : static_cast<uint64_t>(size);
  if (size > 0 && size < 0x40000000) m_view.map(m_file, static_cast<size_t>(size));
}

wsHostFile::~wsHostFile() { close(); }

int32_t wsHostFile::read(void* buffer, uint32_t count) {
  if (!m_file.isOpen()) return -1;
  // The count is clamped so the byte total always fits the signed 32-bit result.
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  if (m_view.data() != nullptr) {
    // Bytes left in the view, e.g. position 100 in a 150-byte view with count 80 gives left 50, so
    // 50 bytes are copied; at or past the end 0 is returned.
    uint64_t left = m_position < m_view.size() ? m_view.size() - m_position : 0;
    uint32_t n = count < left ? count : static_cast<uint32_t>(left);
    if (n > 0) std::memcpy(buffer, m_view.data() + m_position, n);
    m_position += n;
    return static_cast<int32_t>(n);
  }
  int64_t got = m_file.read(buffer, count);
  if (got < 0) return -1;
  m_position += static_cast<uint64_t>(got);
  return static_cast<int32_t>(got);
}

int32_t wsHostFile::write(const void* buffer, uint32_t count) {
  if (!m_file.isOpen()) return -1;
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  int64_t put = m_file.write(buffer, count);
  if (put < 0) return -1;
  m_position += static_cast<uint64_t>(put);
  if (m_position > m_size) m_size = m_position;
  return static_cast<int32_t>(put);
}

bool wsHostFile::seek(int32_t origin, int32_t distance) {
  if (!m_file.isOpen()) return false;
  // Origin 1 is relative to the current position; any other origin value is taken as an offset
  // from the start.
  int64_t target = origin == 1 ? static_cast<int64_t>(m_position) + distance : distance;
  if (target < 0) return false;
  return seekTo(static_cast<uint64_t>(target));
}

bool wsHostFile::seekTo(uint64_t offset) {
  // The handle seeks with a signed 64-bit offset, so larger offsets are refused.
  if (!m_file.isOpen() || offset > static_cast<uint64_t>(INT64_MAX)) return false;
  int64_t pos = m_file.seek(static_cast<int64_t>(offset), 0);
  if (pos < 0) return false;
  m_position = static_cast<uint64_t>(pos);
  return true;
}

bool wsHostFile::setSize(uint64_t size) {
  if (!m_file.isOpen() || size > 0x7FFFFFFEu) return false;
  // The end of a file may not move below its mapped view: the view would
  // then reach past the file and reading it would fault.
  if (m_view.data() != nullptr && size < m_view.size()) return false;
  if (!m_file.setSize(static_cast<int64_t>(size))) return false;
  m_size = size;
  // The handle is sent back to m_position so the file pointer stays where it was after the resize.
  m_file.seek(static_cast<int64_t>(m_position), 0);
  return true;
}

elSSP<wsHostFile> wsHostFile::reopen() const {
  if (!m_file.isOpen()) return elSSP<wsHostFile>();
  // The new object opens the stored name read-only, so it has its own handle, position and
  // mapping.
  elSSP<wsHostFile> again(new wsHostFile(m_name.c_str(), Mode::read));
  if (!again->isOpen()) return elSSP<wsHostFile>();
  return again;
}

void wsHostFile::close() {
  // The view is unmapped before the handle it was made from is closed.
  m_view.unmap();
  m_file.close();
}
