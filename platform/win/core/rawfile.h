// A loose file under the data root, read synchronously or with overlapped
// reads (the music streamer drives beginRead / completeRead itself).
#pragma once

#include <cstdint>

#include "engine/core/files/file.h"
#include "platform/host/os/asyncfile.h"

class wsRawFile : public elFile {
 public:
  // `hostPath` is a full host path. A missing file gives a closed object.
  wsRawFile(const char* hostPath, bool overlapped);
  ~wsRawFile() override;

  bool isOpen() const override { return m_file.isOpen(); }
  int32_t read(void* buffer, uint32_t count) override;
  int32_t write(const void*, uint32_t) override { return -1; }
  bool seek(int32_t, int32_t) override { return false; }
  void close() override;
  uint32_t size() const override { return m_size; }

  // Starts an overlapped read of at most the bytes left; returns the bytes
  // requested (0 when none are left, and then nothing starts).
  uint32_t beginRead(uint32_t count, void* buffer);
  // Takes the finished read's result without waiting: false while it is
  // still running or when it failed.
  bool completeRead();
  // Whether an overlapped read has been started and not yet completed.
  bool isReadPending() const { return m_pending != nullptr; }
  // Blocks until the pending read has finished (the streamer's own wait).
  bool waitRead();
  // Drops the overlapped read in flight, if any: a read not yet begun never
  // touches the buffer, one already running is waited for. The position stays.
  void cancelRead();
  void rewind();

  uint32_t position() const { return m_position; }

 private:
  hostFile m_file;
  uint32_t m_position = 0;
  uint32_t m_size = 0;
  hostAsyncRead m_read;
  void* m_pending = nullptr;
  bool m_overlapped = false;
  int64_t m_finished = -1;  // bytes of a read that waitRead() already collected
};
