// A file of the host file system named by a full path (screenshots and
// captures). Read through a mapped view when smaller than 1 GB. Positions
// and sizes are 64-bit: capture images pass 4 GB.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/files/file.h"
#include "engine/core/memory/ssp.h"
#include "platform/host/os/asyncfile.h"

class wsHostFile : public elFile {
 public:
  enum class Mode { read, readWrite, create };
  // Opens an existing file; `write` asks for write access as well (reads
  // only by default, so write and setSize then fail).
  explicit wsHostFile(const char* path, bool write = false);
  // Mode::create makes the file, or empties an existing one, for writing.
  wsHostFile(const char* path, Mode mode);
  ~wsHostFile() override;

  bool isOpen() const override { return m_file.isOpen(); }
  int32_t read(void* buffer, uint32_t count) override;
  int32_t write(const void* buffer, uint32_t count) override;
  bool seek(int32_t origin, int32_t distance) override;
  void close() override;
  // The size, at most 0xFFFFFFFF; size64 has the whole of it.
  uint32_t size() const override { return m_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(m_size); }
  uint64_t size64() const { return m_size; }
  uint64_t position() const { return m_position; }
  // Moves to an absolute offset from the start.
  bool seekTo(uint64_t offset);

  // Cuts or extends the file (at most 0x7FFFFFFE bytes); the file pointer
  // stays where it was. A mapped file cannot be cut below its view.
  bool setSize(uint64_t size);

  // A new handle on the same file for reading, with its own position; none
  // when this one is closed or the file cannot be opened again.
  elSSP<wsHostFile> reopen() const;

  bool isMapped() const { return m_view.data() != nullptr; }
  // The mapped view of the whole file as it was opened (null when not mapped).
  const uint8_t* mappedData() const { return m_view.data(); }
  uint64_t mappedSize() const { return m_view.size(); }
  const std::string& name() const { return m_name; }

 private:
  void takeSize();
  hostFile m_file;
  uint64_t m_size = 0;
  uint64_t m_position = 0;
  std::string m_name;
  hostMappedView m_view;
};
