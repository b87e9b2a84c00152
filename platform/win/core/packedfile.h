// A pack member opened for reading. The zip reader checks the member when it
// is first opened and finds where its data lies; from then on the member is
// read straight from the pack file: a stored member with one read per call
// into the caller's buffer, a deflated one inflated from the pack's bytes
// directly into the caller's buffer. Sequential reads only.
//
// The first time a member is read whole after its pack is mounted, its bytes
// are checked against the CRC-32 in the zip's directory; a mismatch fails the
// read that reaches the end, as a cut stream does. Later reads of a member
// that matched skip the check.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/files/file.h"
#include "platform/win/core/packstream.h"

class wsFileManager;
struct z_stream_s;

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
  // Whether the member is read through the loader's stream.
  bool loader() const { return m_loader; }

 private:
  int32_t readStored(uint8_t* buffer, uint32_t count);
  int32_t readDeflated(uint8_t* buffer, uint32_t count);

  wsFileManager& m_manager;
  packStream* m_stream = nullptr;
  packMemberPlace m_place;
  uint64_t m_delivered = 0;  // member bytes handed out
  uint64_t m_consumed = 0;   // compressed bytes taken from the pack
  std::unique_ptr<z_stream_s> m_inflate;
  std::vector<uint8_t> m_input;
  std::atomic<uint8_t>* m_checked = nullptr;  // the member's flag while it still needs the check
  uint32_t m_crc = 0;     // CRC-32 of the bytes handed out so far
  bool m_ended = false;  // the deflate stream reached its end
  bool m_open = false;
  bool m_loader = false;
  uint32_t m_position = 0;
  uint32_t m_size = 0xFFFFFFFFu;
};
