#include "engine/core/scripts/scriptcontext.h"

#include <cstdio>
#include <cstring>
#include <new>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "engine/core/files/resourceregistry.h"
#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptref.h"

namespace {

// ---------------------------------------------------------------- pools

struct pageRecord {
  uint32_t used = 0;  // bit i set while block i is handed out
  uint8_t* page = nullptr;
  void* heapBlock = nullptr;
};

template <uint32_t Pages, uint32_t BlockSize>
struct blockPool {
  static constexpr uint32_t kPageBytes = 32 * BlockSize;
  pageRecord pages[Pages];

  void clear() {
    for (auto& p : pages) p = pageRecord();
  }

  // The page holding the address, or -1.
  int find(const void* block) const {
    auto* b = static_cast<const uint8_t*>(block);
    for (uint32_t i = 0; i < Pages; ++i) {
      if (pages[i].page != nullptr && b >= pages[i].page && b < pages[i].page + kPageBytes) return static_cast<int>(i);
    }
    return -1;
  }

  void* take() {
    for (auto& p : pages) {
      if (p.used == 0xFFFFFFFFu) continue;
      if (p.page == nullptr) {
        void* heap = ::operator new(kPageBytes + 32, std::nothrow);
        if (heap == nullptr) return nullptr;
        p.heapBlock = heap;
        p.page = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap) + 32) & ~uintptr_t(31));
      }
      uint32_t bit = static_cast<uint32_t>(__builtin_ctz(~p.used));
      p.used |= 1u << bit;
      return p.page + bit * BlockSize;
    }
    return nullptr;
  }

  void give(int index, void* block) {
    pageRecord& p = pages[index];
    uint32_t bit = static_cast<uint32_t>((static_cast<uint8_t*>(block) - p.page) / BlockSize);
    p.used &= ~(1u << bit);
    if (p.used == 0) {
      ::operator delete(p.heapBlock, std::nothrow);
      p = pageRecord();
    }
  }

  void freeAll() {
    for (auto& p : pages) {
      if (p.heapBlock != nullptr) ::operator delete(p.heapBlock, std::nothrow);
      p = pageRecord();
    }
  }

  uint32_t inUse() const {
    uint32_t n = 0;
    for (const auto& p : pages) n += p.page != nullptr;
    return n;
  }
};

blockPool<352, 32> g_small;
blockPool<96, 160> g_medium;
int32_t g_liveContexts = 0;
bool g_poolReady = false;

void freeBlock(void* ptr) {
  if (ptr == nullptr) return;
  int i = g_medium.find(ptr);
  if (i >= 0) return g_medium.give(i, ptr);
  i = g_small.find(ptr);
  if (i >= 0) return g_small.give(i, ptr);
  ::operator delete(ptr, std::nothrow);
}

int panicReport(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  std::fprintf(stderr, "script error outside a protected call: %s\n", msg ? msg : "(no message)");
  return 0;
}

// Lua's allocation contract over the pools and the heap, without bounds.
void* allocate(void* ptr, size_t osize, size_t nsize) {
  int medium = ptr ? g_medium.find(ptr) : -1;
  int small = ptr && medium < 0 ? g_small.find(ptr) : -1;
  void* block;
  if (nsize <= 160) {
    block = nsize > 32 ? g_medium.take() : g_small.take();
    if (block == nullptr) block = ::operator new(nsize, std::nothrow);
  } else {
    if (medium < 0 && small < 0) {
      // A heap block (or none) is reallocated on the heap.
      void* grown = ::operator new(nsize, std::nothrow);
      if (grown == nullptr) return nullptr;
      if (ptr != nullptr) {
        std::memcpy(grown, ptr, osize < nsize ? osize : nsize);
        ::operator delete(ptr, std::nothrow);
      }
      return grown;
    }
    block = ::operator new(nsize, std::nothrow);
  }
  if (block == nullptr) return nullptr;
  if (ptr != nullptr) {
    size_t move;
    if (medium >= 0) {
      move = nsize < 160 ? nsize : 160;
    } else if (small >= 0) {
      move = nsize < 32 ? nsize : 32;
    } else {
      move = osize < nsize ? osize : nsize;
    }
    std::memcpy(block, ptr, move);
    if (medium >= 0) {
      g_medium.give(medium, ptr);
    } else if (small >= 0) {
      g_small.give(small, ptr);
    } else {
      ::operator delete(ptr, std::nothrow);
    }
  }
  return block;
}

}  // namespace

void* scriptAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* budget = static_cast<elScriptBudget*>(ud);
  size_t old = ptr != nullptr ? osize : 0;
  if (nsize == 0) {
    freeBlock(ptr);
    if (budget != nullptr) budget->inUse -= old < budget->inUse ? old : budget->inUse;
    return nullptr;
  }
  // Growth past a bound is refused; shrinking always succeeds, as Lua expects.
  if (nsize > old) {
    if (nsize > kScriptBlockLimit) return nullptr;
    if (budget != nullptr && budget->inUse + (nsize - old) > kScriptContextLimit) return nullptr;
  }
  void* block = allocate(ptr, osize, nsize);
  if (block != nullptr && budget != nullptr) {
    budget->inUse -= old < budget->inUse ? old : budget->inUse;
    budget->inUse += nsize;
  }
  return block;
}

// -------------------------------------------------------------- contexts

void elScriptContext::initPool() {
  if (!g_poolReady) {
    elPoolTable::warm(elPoolId::elScriptContext);
    g_poolReady = true;
  }
}

int32_t elScriptContext::liveContexts() { return g_liveContexts; }

uint32_t elScriptContext::poolPagesInUse(bool medium) { return medium ? g_medium.inUse() : g_small.inUse(); }

elScriptContext::elScriptContext() {
  if (g_liveContexts++ == 0) {
    g_small.clear();
    g_medium.clear();
  }
  m_state = lua_newstate(scriptAlloc, &m_budget);
  if (m_state == nullptr) return;
  // Base (with coroutine), table and math only: no string, io, os, debug or
  // package library.
  static const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_math};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(m_state, open);
    lua_call(m_state, 0, 0);
    lua_settop(m_state, 0);
  }
  // Scripts come from data: they may not load further code by name or text.
  for (const char* name : {"dofile", "loadfile", "loadstring"}) {
    lua_pushnil(m_state);
    lua_setglobal(m_state, name);
  }
  lua_atpanic(m_state, panicReport);
}

elScriptContext::~elScriptContext() {
  if (m_state != nullptr && m_ownsState) lua_close(m_state);
  m_state = nullptr;
  for (elSSPBase* o : m_owned) delete o;
  m_owned.clear();
  if (--g_liveContexts == 0) {
    g_medium.freeAll();
    g_small.freeAll();
  }
}

elSSP<elScriptContext> elScriptContext::create(const elResource& name) {
  elScriptRegistry& registry = elScriptRegistry::instance();
  elResourceHandle<elScript> script = registry.acquire(name, false);
  elSSP<elScriptContext> context(new elScriptContext());
  if (!context) return context;
  const char* data = script ? script->data() : nullptr;
  size_t size = script && script->size() > 0 ? static_cast<size_t>(script->size()) : 0;
  context->runChunk(data ? data : "", size, name.c_str());
  script.reset();
  if (name.isValid()) {
    if (auto* entry = registry.find(name)) registry.dropIfUnused(*entry);
  }
  if (context->m_state != nullptr) lua_gc(context->m_state, LUA_GCCOLLECT, 0);
  return context;
}

bool elScriptContext::runChunk(const char* data, size_t size, const char* chunkName) {
  if (m_state == nullptr) return false;
  int top = lua_gettop(m_state);
  int status = luaL_loadbuffer(m_state, data ? data : "", size, chunkName ? chunkName : "");
  if (status == 0) status = lua_pcall(m_state, 0, 0, 0);
  if (status == 0) {
    lua_settop(m_state, top);
    return true;
  }
  // Script faults stay quiet (the reader keeps its defaults); running out of
  // the script's memory bound is said, as it means damaged or hostile data.
  if (status == LUA_ERRMEM) {
    std::fprintf(stderr, "script \"%s\" not loaded: it asks for more memory than a script may have (%zu MiB a block, %zu MiB a script)\n",
                 chunkName ? chunkName : "", kScriptBlockLimit >> 20, kScriptContextLimit >> 20);
  }
  lua_settop(m_state, top);
  return false;
}

elScriptRef elScriptContext::getGlobal(const char* name) {
  elSSP<elScriptContext> self(this);
  if (m_state == nullptr) return elScriptRef();
  lua_getfield(m_state, LUA_GLOBALSINDEX, name ? name : "");
  elScriptRef ref(-1, m_state, self);
  lua_pop(m_state, 1);
  return ref;
}

const char* elScriptContext::numberText(double value) {
  std::snprintf(m_numberText, sizeof m_numberText, "%.14g", value);
  return m_numberText;
}

const char* elScriptContext::getVersion() {
  if (m_state == nullptr) return nullptr;
  lua_getfield(m_state, LUA_GLOBALSINDEX, "Version");
  const char* text = nullptr;
  int type = lua_type(m_state, -1);
  if (type == LUA_TSTRING) {
    text = lua_tostring(m_state, -1);  // the global keeps the string alive
  } else if (type == LUA_TNUMBER) {
    text = numberText(lua_tonumber(m_state, -1));
  }
  lua_pop(m_state, 1);
  return text;
}
