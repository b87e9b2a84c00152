// A pack member opened for reading: its own zip reader over the pack's
// stream (the callers' one, or the loader's), positioned from the member's
// directory entry. Sequential reads only.
#pragma once

#include <cstdint>

#include "engine/core/file.h"

class wsFileManager;

class wsPackedFile : public elFile {
 public:
  // `path` is prepared (lower case, "\" separators). The file is open only
  // when a mounted pack holds the path and its member can be opened.
  wsPackedFile(wsFileManager& manager, const char* path, bool loader);
  ~wsPackedFile() override;

  bool isOpen() const override { return m_open; }
  int32_t read(void* buffer, uint32_t count) override;
  int32_t write(const void*, uint32_t) override { return -1; }
  bool seek(int32_t, int32_t) override { return false; }
  void close() override;
  uint32_t size() const override { return m_size; }

  uint32_t position() const { return m_position; }

 private:
  wsFileManager& m_manager;
  void* m_zip = nullptr;  // the member's zip reader
  bool m_open = false;
  bool m_loader = false;
  uint32_t m_position = 0;
  uint32_t m_size = 0xFFFFFFFFu;
};
