#include "engine/core/scripts/scriptcontext.h"

#include <cstdio>
#include <cstring>
#include <functional>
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

// Every page with memory of both pools, sorted by address, so that finding
// the page of a block is a binary search rather than a scan of all 448
// records (Lua frees and moves blocks constantly). Pages never overlap, so
// the page found is the one the scan in pool order would find.
struct pageIndexEntry {
  const uint8_t* start;
  uint32_t pageBytes;
  uint16_t pool;  // 0 small, 1 medium
  uint16_t index;
};

class pageIndex {
 public:
  static constexpr uint32_t kCapacity = 352 + 96;

  void insert(const uint8_t* start, uint32_t pageBytes, uint16_t pool, uint16_t index) {
    uint32_t at = lowerBound(start);
    for (uint32_t i = m_count; i > at; --i) m_entries[i] = m_entries[i - 1];
    m_entries[at] = pageIndexEntry{start, pageBytes, pool, index};
    ++m_count;
  }

  void erase(const uint8_t* start) {
    uint32_t at = lowerBound(start);
    if (at >= m_count || m_entries[at].start != start) return;
    for (uint32_t i = at + 1; i < m_count; ++i) m_entries[i - 1] = m_entries[i];
    --m_count;
  }

  void erasePool(uint16_t pool) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_count; ++i)
      if (m_entries[i].pool != pool) m_entries[kept++] = m_entries[i];
    m_count = kept;
  }

  // The page holding the address, or null.
  const pageIndexEntry* find(const void* block) const {
    auto* b = static_cast<const uint8_t*>(block);
    uint32_t at = upperBound(b);
    if (at == 0) return nullptr;
    const pageIndexEntry& e = m_entries[at - 1];
    return b < e.start + e.pageBytes ? &e : nullptr;
  }

 private:
  // The first entry starting at or after the address.
  uint32_t lowerBound(const uint8_t* start) const {
    uint32_t lo = 0, hi = m_count;
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      if (std::less<const uint8_t*>()(m_entries[mid].start, start)) lo = mid + 1; else hi = mid;
    }
    return lo;
  }
  // The first entry starting after the address.
  uint32_t upperBound(const uint8_t* b) const {
    uint32_t lo = 0, hi = m_count;
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      if (!std::less<const uint8_t*>()(b, m_entries[mid].start)) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  pageIndexEntry m_entries[kCapacity];
  uint32_t m_count = 0;
};

pageIndex g_pageIndex;

template <uint32_t Pages, uint32_t BlockSize, uint16_t PoolId>
struct blockPool {
  static constexpr uint32_t kPageBytes = 32 * BlockSize;
  pageRecord pages[Pages];
  // Every page below this one is full: taking a block starts here.
  uint32_t firstNotFull = 0;

  void clear() {
    for (auto& p : pages) p = pageRecord();
    firstNotFull = 0;
    g_pageIndex.erasePool(PoolId);
  }

  void* take() {
    for (uint32_t i = firstNotFull; i < Pages; ++i) {
      pageRecord& p = pages[i];
      if (p.used == 0xFFFFFFFFu) continue;
      if (p.page == nullptr) {
        void* heap = ::operator new(kPageBytes + 32, std::nothrow);
        if (heap == nullptr) return nullptr;
        p.heapBlock = heap;
        p.page = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap) + 32) & ~uintptr_t(31));
        g_pageIndex.insert(p.page, kPageBytes, PoolId, static_cast<uint16_t>(i));
      }
      uint32_t bit = static_cast<uint32_t>(__builtin_ctz(~p.used));
      p.used |= 1u << bit;
      firstNotFull = p.used == 0xFFFFFFFFu ? i + 1 : i;
      return p.page + bit * BlockSize;
    }
    firstNotFull = Pages;
    return nullptr;
  }

  void give(uint32_t index, void* block) {
    pageRecord& p = pages[index];
    uint32_t bit = static_cast<uint32_t>((static_cast<uint8_t*>(block) - p.page) / BlockSize);
    p.used &= ~(1u << bit);
    if (index < firstNotFull) firstNotFull = index;
    if (p.used == 0) {
      g_pageIndex.erase(p.page);
      ::operator delete(p.heapBlock, std::nothrow);
      p = pageRecord();
    }
  }

  void freeAll() {
    for (auto& p : pages) {
      if (p.heapBlock != nullptr) ::operator delete(p.heapBlock, std::nothrow);
      p = pageRecord();
    }
    firstNotFull = 0;
    g_pageIndex.erasePool(PoolId);
  }

  uint32_t inUse() const {
    uint32_t n = 0;
    for (const auto& p : pages) n += p.page != nullptr;
    return n;
  }
};

blockPool<352, 32, 0> g_small;
blockPool<96, 160, 1> g_medium;
int32_t g_liveContexts = 0;
bool g_poolReady = false;

// The pool (0 small, 1 medium) and page of a block, or pool -1.
struct blockHome {
  int pool = -1;
  uint32_t index = 0;
};

blockHome homeOf(const void* ptr) {
  blockHome home;
  if (ptr == nullptr) return home;
  if (const pageIndexEntry* e = g_pageIndex.find(ptr)) {
    home.pool = e->pool;
    home.index = e->index;
  }
  return home;
}

void freeBlock(void* ptr) {
  if (ptr == nullptr) return;
  const blockHome home = homeOf(ptr);
  if (home.pool == 1) return g_medium.give(home.index, ptr);
  if (home.pool == 0) return g_small.give(home.index, ptr);
  ::operator delete(ptr, std::nothrow);
}

int panicReport(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  std::fprintf(stderr, "script error outside a protected call: %s\n", msg ? msg : "(no message)");
  return 0;
}

// Lua's allocation contract over the pools and the heap, without bounds.
void* allocate(void* ptr, size_t osize, size_t nsize) {
  const blockHome home = homeOf(ptr);
  const int medium = home.pool == 1 ? static_cast<int>(home.index) : -1;
  const int small = home.pool == 0 ? static_cast<int>(home.index) : -1;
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
      g_medium.give(static_cast<uint32_t>(medium), ptr);
    } else if (small >= 0) {
      g_small.give(static_cast<uint32_t>(small), ptr);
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

// ------------------------------------------------- states kept for reuse
//
// Making a Lua state and closing it cost more than most configuration scripts
// take to run, and a load runs dozens of them one after another. A context's
// state is therefore not closed when the context goes but reset and kept for
// the next context: the next script sees exactly what a fresh state holds.
// The reset gives the state a new globals table and opens the libraries into
// it in the same order as a fresh state, so the globals table, the library
// tables and their functions are new and laid out as a fresh state's (the
// order `pairs` visits them is the same); the previous script's globals, the
// library tables it may have changed and everything only they reached are
// left to the collector, which the next script's run calls in full anyway. A
// state is closed instead when anything the previous script made could run
// code later (a proxy userdata given a metatable, whose finalizer could run
// during the next script), when it holds much more memory than a fresh state,
// or when the reset itself fails.

namespace {

// The key of the registry entry holding the weak table in which the base
// library's newproxy keeps every metatable it gave a proxy.
char g_proxiesKey;

constexpr int kIdleStateLimit = 4;
// Bytes a reset state may hold above a fresh one's (the previous script's
// garbage until the next run collects it) and still be kept.
constexpr size_t kIdleStateSlack = 256 * 1024;

// Live contexts plus idle states: the block pools live while it is above 0.
int32_t g_poolUsers = 0;
// A fresh state's bytes once its libraries are open (0 until one was made).
size_t g_freshStateBytes = 0;

void poolUserArrives() {
  if (g_poolUsers++ == 0) {
    g_small.clear();
    g_medium.clear();
  }
}

void poolUserLeaves() {
  if (--g_poolUsers == 0) {
    g_medium.freeAll();
    g_small.freeAll();
  }
}

// Base (with coroutine), table and math only: no string, io, os, debug or
// package library. Scripts come from data: they may not load further code by
// name or text. Runs at the state's base level or as a protected call; either
// way the functions made take the state's current globals as environment.
int openLibraries(lua_State* L) {
  static const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_math};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
    lua_settop(L, 0);
  }
  for (const char* name : {"dofile", "loadfile", "loadstring"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  // Remember newproxy's weak table (its first upvalue) out of the scripts' reach.
  lua_pushlightuserdata(L, &g_proxiesKey);
  lua_getglobal(L, "newproxy");
  if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1) != nullptr) {
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 0;
}

// True while some proxy with a metatable may still be alive.
bool proxiesAlive(lua_State* L) {
  lua_pushlightuserdata(L, &g_proxiesKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool alive = false;
  if (lua_istable(L, -1)) {
    // Its keys are the proxies' metatables, alive while a proxy may be; the
    // table is its own metatable, so its "__mode" entry is none of them.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      lua_pop(L, 1);
      if (lua_type(L, -1) != LUA_TSTRING) {
        alive = true;
        lua_pop(L, 1);
        break;
      }
    }
  }
  lua_pop(L, 1);
  return alive;
}

// Gives the state what a fresh state holds (see above); false when it cannot.
bool resetState(lua_State* L, const elScriptBudget& budget) {
  if (lua_status(L) != 0) return false;
  lua_settop(L, 0);
  // Nothing has been collected since the script ran: every metatable newproxy
  // ever gave is still listed, reachable or not.
  if (proxiesAlive(L)) return false;
  if (budget.inUse > g_freshStateBytes + kIdleStateSlack) return false;
  // The collector's settings as a fresh state has them.
  lua_gc(L, LUA_GCRESTART, 0);
  lua_gc(L, LUA_GCSETPAUSE, LUAI_GCPAUSE);
  lua_gc(L, LUA_GCSETSTEPMUL, LUAI_GCMUL);
  // The globals table as lua_newstate makes it, a new list of loaded
  // libraries, then the libraries. The collector waits meanwhile: only the
  // previous script's garbage is left for it, and nothing there can run.
  lua_createtable(L, 0, 2);
  lua_replace(L, LUA_GLOBALSINDEX);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_gc(L, LUA_GCSTOP, 0);
  const bool opened = lua_cpcall(L, openLibraries, nullptr) == 0;
  lua_gc(L, LUA_GCRESTART, 0);
  lua_settop(L, 0);
  return opened;
}

struct idleState {
  lua_State* state;
  size_t inUse;
};

struct idleStates {
  idleState entries[kIdleStateLimit] = {};
  int count = 0;

  // Closes every kept state (process end, tests).
  void closeAll() {
    while (count > 0) {
      idleState& e = entries[--count];
      lua_close(e.state);
      poolUserLeaves();
    }
  }
  ~idleStates() { closeAll(); }
};

idleStates g_idle;

}  // namespace

// -------------------------------------------------------------- contexts

void elScriptContext::initPool() {
  if (!g_poolReady) {
    elPoolTable::warm(elPoolId::elScriptContext);
    g_poolReady = true;
  }
}

int32_t elScriptContext::liveContexts() { return g_liveContexts; }

uint32_t elScriptContext::poolPagesInUse(bool medium) { return medium ? g_medium.inUse() : g_small.inUse(); }

int32_t elScriptContext::idleStates() { return g_idle.count; }

void elScriptContext::closeIdleStates() { g_idle.closeAll(); }

elScriptContext::elScriptContext() {
  ++g_liveContexts;
  if (g_idle.count > 0) {
    // A kept state: it already counts as a user of the pools.
    const idleState& e = g_idle.entries[--g_idle.count];
    m_state = e.state;
    m_budget.inUse = e.inUse;
    lua_setallocf(m_state, scriptAlloc, &m_budget);
    return;
  }
  poolUserArrives();
  m_state = lua_newstate(scriptAlloc, &m_budget);
  if (m_state == nullptr) return;
  openLibraries(m_state);
  lua_atpanic(m_state, panicReport);
  if (g_freshStateBytes == 0) g_freshStateBytes = m_budget.inUse;
}

elScriptContext::~elScriptContext() {
  if (m_state != nullptr && m_ownsState) {
    if (g_idle.count < kIdleStateLimit && resetState(m_state, m_budget)) {
      g_idle.entries[g_idle.count++] = idleState{m_state, m_budget.inUse};
      // No budget to charge while it waits; the next context brings its own.
      lua_setallocf(m_state, scriptAlloc, nullptr);
    } else {
      lua_close(m_state);
      poolUserLeaves();
    }
  } else {
    poolUserLeaves();
  }
  m_state = nullptr;
  for (elSSPBase* o : m_owned) delete o;
  m_owned.clear();
  --g_liveContexts;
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
