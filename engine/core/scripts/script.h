// A compiled (or source) Lua script's bytes, shared through the script
// registry while a context runs it.
#pragma once

#include <cstdint>

#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/names/token.h"

class elScript : public elResourceFileInstance<elResource> {
 public:
  elScript() = default;
  ~elScript() override;

  static elSSP<elScript> create(const elResource& token, bool async);

  // True when "scripts/<name>.luac" or else "<name>.luac" exists.
  static bool exists(const char* name);

  // Reads the script's bytes: "scripts/<name>.luac", else "<name>.luac". A
  // precompiled chunk keeps the file's size; source text gets a terminating
  // NUL after its last byte (the size handed to Lua stays the file's size).
  bool load(const char* name) override;

  const char* data() const { return m_data; }
  int32_t size() const { return m_size; }

 private:
  char* m_data = nullptr;
  int32_t m_size = 0;
};

using elScriptRegistry = elResourceRegistry<elScript>;
