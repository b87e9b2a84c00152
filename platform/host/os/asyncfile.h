// Host files: read-only or read-write handles on existing files, positioned
// reads and writes, asynchronous ("overlapped") reads served by a helper
// thread with start / poll-without-waiting / cancel semantics, and read-only
// memory mappings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One open file. Files are opened for existing paths only; a closed object
// reports every operation as a failure.
class hostFile {
 public:
  hostFile() = default;
  ~hostFile();
  hostFile(const hostFile&) = delete;
  hostFile& operator=(const hostFile&) = delete;
  hostFile(hostFile&& other) noexcept;
  hostFile& operator=(hostFile&& other) noexcept;

  // Opens an existing regular file; `write` asks for write access as well.
  bool open(const char* path, bool write = false);
  // Creates a regular file for reading and writing, or empties an existing one.
  bool create(const char* path);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  // Size in bytes, -1 when closed or on failure.
  int64_t size() const;

  // Reads at an absolute offset without moving the file pointer; repeats
  // after interruptions until `count` bytes or the end of the file.
  // Returns the bytes read or -1.
  int64_t readAt(void* buffer, size_t count, int64_t offset) const;

  // Reads / writes at the file pointer and advances it. -1 on failure.
  int64_t read(void* buffer, size_t count);
  int64_t write(const void* buffer, size_t count);

  // Moves the file pointer; origin 0 start, 1 current, 2 end. Returns the
  // new position or -1.
  int64_t seek(int64_t distance, int origin);

  // Cuts or extends the file to `size` bytes; the file pointer stays.
  bool setSize(int64_t size);

  int descriptor() const { return m_fd; }

 private:
  int m_fd = -1;
};

// Deletes a file; false when it could not be deleted (or did not exist).
bool hostDeleteFile(const char* path);

// Whether a path names an existing file system object (file attributes).
bool hostPathExists(const char* path);

// Whether a path names an existing regular file that can be opened for reading.
bool hostFileReadable(const char* path);

// The process's working directory without a trailing separator ("" on failure).
std::string hostWorkingDirectory();

// One asynchronous read record: at most one read in flight at a time. The
// file and the buffer must stay valid until the read has been completed
// (poll reported it) or cancelled.
class hostAsyncRead {
 public:
  hostAsyncRead();
  ~hostAsyncRead();
  hostAsyncRead(const hostAsyncRead&) = delete;
  hostAsyncRead& operator=(const hostAsyncRead&) = delete;

  // Queues a read of `count` bytes at `offset`. False when a read is already
  // pending or the file is closed.
  bool start(const hostFile& file, void* buffer, size_t count, int64_t offset);

  // Result of the read in flight: returns true with the bytes moved when it
  // has finished (the record is then free again); false while it is still
  // running (`wait` false) or when it failed (`failed` set) or none was
  // started.
  bool poll(bool wait, int64_t* bytes, bool* failed = nullptr);

  // Stops a pending read: a read not yet begun never touches the buffer; a
  // read already running is waited for. The record is free afterwards.
  void cancel();

  bool isPending() const;

  struct job;

 private:
  std::shared_ptr<job> m_job;
};

// Holds back the helper thread so tests can observe queued reads; reads
// started meanwhile stay pending until released.
void hostAsyncHoldForTests(bool hold);

// Read-only view of a whole file.
class hostMappedView {
 public:
  hostMappedView() = default;
  ~hostMappedView();
  hostMappedView(const hostMappedView&) = delete;
  hostMappedView& operator=(const hostMappedView&) = delete;

  // Maps `size` bytes of the file from its start. False on failure (or for
  // an empty file, which cannot be mapped).
  bool map(const hostFile& file, size_t size);
  void unmap();
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
