// A Lua state that has run one script once and keeps its globals for readers.
// When the context goes its state is reset and kept for a later context (see
// scriptcontext.cpp): a script never sees what an earlier one left.
//
// Lua's memory comes from scriptAlloc: blocks up to 32 bytes from a small
// pool (352 pages of 32 blocks), up to 160 bytes from a medium pool (96 pages
// of 32 blocks), larger ones from the heap. The pools live while at least one
// context or kept state exists.
//
// A script is outside data: one block may be at most kScriptBlockLimit bytes and
// one context may hold at most kScriptContextLimit bytes. Past either bound the
// allocator gives no memory, Lua raises its memory error, and the script's run
// fails (reported on stderr) while its reader keeps its defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"

struct lua_State;
class elScriptRef;

// Far above any configuration table, far below what a damaged chunk's length
// field can ask for.
constexpr size_t kScriptBlockLimit = size_t(64) << 20;
constexpr size_t kScriptContextLimit = size_t(256) << 20;

// The bytes one context's state holds (scriptAlloc's user data).
struct elScriptBudget {
  size_t inUse = 0;
};

class elScriptContext : public elSSPBase {
  EL_BLOCK_POOLED(elScriptContext, elPoolId::elScriptContext)

 public:
  // Once per process: readies the context allocation (every configuration
  // reader calls it first).
  static void initPool();

  // A context that has run the named script (all globals nil when the script
  // is missing or fails).
  static elSSP<elScriptContext> create(const elResource& name);

  ~elScriptContext() override;

  // A reference to the global of that name (a nil reference when unset).
  elScriptRef getGlobal(const char* name);
  // The global "Version" as text; null when it is neither a string nor a
  // number (a number's text is valid until the next number is turned into
  // text on this context).
  const char* getVersion();

  // Loads the bytes as a chunk (precompiled or source) and calls it in
  // protected mode; false when either step fails.
  bool runChunk(const char* data, size_t size, const char* chunkName);

  lua_State* state() const { return m_state; }

  // Text of a number ("%.14g"), kept in the context until the next call.
  const char* numberText(double value);

  // The number of contexts alive, and the pool pages holding memory (tests).
  static int32_t liveContexts();
  static uint32_t poolPagesInUse(bool medium);
  // States kept for the next contexts (reset to what a fresh state holds),
  // and closing them all.
  static int32_t idleStates();
  static void closeIdleStates();

 private:
  elScriptContext();

  lua_State* m_state = nullptr;
  bool m_ownsState = true;
  elScriptBudget m_budget;
  vectorfast<elSSPBase*> m_owned;
  char m_numberText[40] = {};
};

EL_BLOCK_POOL_BIND(elScriptContext)

// Lua's allocation function over the pools and the heap. The user data is
// the state's elScriptBudget, or null for the block bound alone.
void* scriptAlloc(void* ud, void* ptr, size_t osize, size_t nsize);
