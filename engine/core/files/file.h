// An open file of the engine: a pack member, a loose file under the data
// root or a host file. Counted; callers test isOpen() before use.
#pragma once

#include <cstdint>

#include "engine/core/memory/ssp.h"

class elFile : public elSSPBase {
 public:
  ~elFile() override = default;

  virtual bool isOpen() const = 0;
  // Bytes read, or -1.
  virtual int32_t read(void* buffer, uint32_t count) = 0;
  // Bytes written, or -1.
  virtual int32_t write(const void* buffer, uint32_t count) = 0;
  // Origin 1 moves from the current position, anything else from the start.
  virtual bool seek(int32_t origin, int32_t distance) = 0;
  virtual void close() = 0;
  virtual uint32_t size() const = 0;
};
