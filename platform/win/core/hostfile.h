// A file of the host file system named by a full path (screenshots and
// captures). Read through a mapped view when smaller than 1 GB.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/files/file.h"
#include "platform/host/os/asyncfile.h"

class wsHostFile : public elFile {
 public:
  // Opens an existing file; `write` asks for write access as well (reads
  // only by default, so write and setSize then fail).
  explicit wsHostFile(const char* path, bool write = false);
  ~wsHostFile() override;

  bool isOpen() const override { return m_file.isOpen(); }
  int32_t read(void* buffer, uint32_t count) override;
  int32_t write(const void* buffer, uint32_t count) override;
  bool seek(int32_t origin, int32_t distance) override;
  void close() override;
  uint32_t size() const override { return m_size; }

  // Cuts or extends the file (at most 0x7FFFFFFE bytes); the file pointer
  // stays where it was. A mapped file cannot be cut below its view.
  bool setSize(uint32_t size);

  bool isMapped() const { return m_view.data() != nullptr; }
  const std::string& name() const { return m_name; }

 private:
  hostFile m_file;
  uint32_t m_size = 0;
  uint32_t m_position = 0;
  std::string m_name;
  hostMappedView m_view;
};
