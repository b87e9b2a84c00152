// Per-class registries of shared resources and the handles that hold them.
//
// A registry keeps one entry per token index (index + 1; entry 0 belongs to
// the none token): the number of handles, the name and the resource. The
// first request creates and (unless asynchronous) loads the resource; it
// stays cached while unused until released explicitly (at level unload).
// Handles count both an object use and a registry use.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"

template <class R>
class elResourceHandle;

template <class R>
class elResourceRegistry {
 public:
  using token_type = typename R::token_type;

  struct entry {
    int32_t useCount = 0;
    token_type token;
    elSSP<R> resource;
  };

  // The class's registry, made empty on first use.
  static elResourceRegistry& instance() {
    if (s_instance == nullptr) s_instance = new elResourceRegistry();
    return *s_instance;
  }
  // Destroys the registry (releasing every resource use and name); a later
  // request makes a new, empty one.
  static void destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
  }
  static bool exists() { return s_instance != nullptr; }

  void reserve(uint32_t n) { m_entries.reserve(n); }
  // Entries the store holds without moving.
  uint32_t capacity() const { return m_entries.capacity(); }

  // A handle to the token's resource; null for a none or empty token.
  elResourceHandle<R> acquire(const token_type& token, bool async);

  // One handle fewer; onLastUse when the count reaches 0.
  void releaseUse(const token_type& token) {
    entry& e = m_entries.at(static_cast<uint32_t>(token.index() + 1));
    if (--e.useCount == 0 && e.resource) e.resource->onLastUse();
  }

  // Drops every unused resource, then releases the names left without one.
  void releaseUnused() { release(true); }
  // Drops every unused resource; the names stay.
  void releaseUnusedResources() { release(false); }

  // Drops the entry's resource when unused; when the entry then holds none,
  // releases its name and reports true.
  bool dropIfUnused(entry& e) {
    if (e.useCount == 0 && e.resource) e.resource.reset();
    if (e.resource) return false;
    e.token.reset();
    return true;
  }

  // The entry of a token, or null when there is none.
  entry* find(const token_type& token) {
    if (token.index() < 0) return nullptr;
    uint32_t i = static_cast<uint32_t>(token.index() + 1);
    if (i >= m_entries.size() || !(m_entries[i].token == token)) return nullptr;
    return &m_entries[i];
  }

  // At shutdown: every entry drops the registry's own use of its resource.
  // Without force, entries still used keep theirs. With force they drop it
  // too, but a resource that something else still holds is not destroyed: it
  // stays alive for its holders (their last release frees it) and its name is
  // reported, since a holder left at shutdown is a leak to look into.
  void freeAll(bool force) {
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
      entry& e = m_entries[i];
      if (!e.resource) continue;
      if (e.useCount != 0 && !force) continue;
      if (static_cast<const elSSPBase*>(e.resource.get())->useCount() > 1)
        std::fprintf(stderr, "resource \"%s\" is still held at shutdown; its holders free it\n",
                     e.token.isValid() ? e.token.c_str() : "");
      e.resource.reset();
    }
  }

  // Takes one registry use of the resource's entry (the handle's part).
  R* ensure(const token_type& token, bool async);

  uint32_t highWater() const { return m_highWater; }
  uint32_t entryCount() const { return m_entries.size(); }
  const entry& entryAt(uint32_t i) const { return m_entries.at(i); }

 private:
  elResourceRegistry() = default;
  ~elResourceRegistry() = default;

  void release(bool names) {
    uint32_t count = m_entries.size();
    for (uint32_t i = 0; i < count; ++i) {
      entry& e = m_entries[i];
      if (e.resource && e.useCount == 0) e.resource.reset();
      if (names && !e.resource && e.token.index() >= 0) e.token.reset();
    }
  }

  entry& prepare(const token_type& token) {
    uint32_t i = static_cast<uint32_t>(token.index() + 1);
    if (i >= m_entries.size() || !m_entries[i].token.isValid()) {
      if (static_cast<uint32_t>(token.index() + 2) > m_highWater) m_highWater = static_cast<uint32_t>(token.index() + 2);
      if (i >= m_entries.size()) m_entries.resize(static_cast<uint32_t>(token.index() + 2));
      m_entries[i].token = token;
    }
    return m_entries[i];
  }

  R* ensureEntry(entry& e, bool async) {
    if (e.useCount++ == 0) {
      if (!e.resource && e.token.isValid()) {
        e.resource = R::create(e.token, async);
        if (e.resource) {
          e.resource->setInstanceToken(e.token);
          if (!async) e.resource->onAcquireUnloaded();
        }
      }
      if (e.resource) e.resource->onFirstUse();
    }
    if (e.resource && !e.resource->isLoaded() && !async) e.resource->onAcquireUnloaded();
    return e.resource.get();
  }

  vectorfast<entry> m_entries;
  uint32_t m_highWater = 0;
  static inline elResourceRegistry* s_instance = nullptr;
};

template <class R>
class elResourceHandle {
 public:
  elResourceHandle() = default;
  elResourceHandle(const elResourceHandle& other) : m_p(other.m_p) {
    if (m_p) {
      objectOf(m_p)->addUse();
      elResourceRegistry<R>::instance().ensure(m_p->instanceToken(), true);
    }
  }
  ~elResourceHandle() { release(); }

  elResourceHandle& operator=(const elResourceHandle& other) {
    if (m_p == other.m_p) return *this;
    release();
    m_p = other.m_p;
    if (m_p) {
      objectOf(m_p)->addUse();
      elResourceRegistry<R>::instance().ensure(m_p->instanceToken(), true);
    }
    return *this;
  }

  void reset() {
    release();
    m_p = nullptr;
  }

  bool isLoaded() const { return m_p != nullptr && m_p->isLoaded(); }
  R* get() const { return m_p; }
  R* operator->() const { return m_p; }
  R& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  friend class elResourceRegistry<R>;
  static elSSPBase* objectOf(R* p) { return static_cast<elSSPBase*>(p); }

  // Takes a pointer whose object and registry uses were already counted.
  static elResourceHandle adopt(R* p) {
    elResourceHandle h;
    h.m_p = p;
    return h;
  }

  void release() {
    if (m_p) {
      R* p = m_p;
      m_p = nullptr;
      elResourceRegistry<R>::instance().releaseUse(p->instanceToken());
      objectOf(p)->releaseUse();
    }
  }

  R* m_p = nullptr;
};

template <class R>
elResourceHandle<R> elResourceRegistry<R>::acquire(const token_type& token, bool async) {
  if (!token.isValid()) return elResourceHandle<R>();
  R* p = ensureEntry(prepare(token), async);
  if (p) static_cast<elSSPBase*>(p)->addUse();
  return elResourceHandle<R>::adopt(p);
}

template <class R>
R* elResourceRegistry<R>::ensure(const token_type& token, bool async) {
  return ensureEntry(prepare(token), async);
}
