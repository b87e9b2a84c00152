// Base classes of shared resources named by a token.
//
// elResourceInstance<K>: a resource of token kind K with its hooks, which the
// registry calls when its use count rises from or falls to 0, after a load
// and when an unloaded resource is requested synchronously.
// elResourceFileInstance<K>: a resource loaded from a file, synchronously
// through load() or asynchronously as a load client of the file manager.
#pragma once

#include <cstdint>

#include "engine/core/files/resourcefileinstancebase.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

template <class K>
class elResourceInstance : public virtual elSSPBase {
 public:
  using token_type = K;

  ~elResourceInstance() override { m_instanceToken.reset(); }

  virtual void onFirstUse() {}
  virtual void onLastUse() {}
  virtual void onLoaded() {}
  virtual void onAcquireUnloaded() {}
  virtual bool isLoadPending() const { return false; }

  const K& instanceToken() const { return m_instanceToken; }
  void setInstanceToken(const K& token) { m_instanceToken = token; }
  bool isLoaded() const { return m_loaded; }

 protected:
  K m_instanceToken;
  uint32_t m_word = 0;
  bool m_loaded = false;
};

template <class K>
class elResourceFileInstance : public elResourceInstance<K>, public elResourceFileInstanceBase {
 public:
  bool isLoadPending() const override { return m_loadPending; }

  // Loads the resource synchronously from the name's text.
  virtual bool load(const char* name) = 0;

  void startAsyncLoad() override {}
  void pollAsyncLoad() override {}

  // The end of a load attempt: no longer pending; on success loaded, then
  // onLoaded. An asynchronous load calls this from its poll after it has
  // removed itself from the file manager's load clients.
  void finishLoad(bool ok) {
    m_loadPending = false;
    if (ok) {
      this->m_loaded = true;
      this->onLoaded();
    }
  }

 protected:
  bool m_loadPending = true;
};

// The create function's common part for file resources: a new object named by
// the token, loaded at once unless `async` (the class then registers itself
// as a load client through `startAsync`).
template <class R, class StartAsync>
elSSP<R> elCreateFileResource(const typename R::token_type& token, bool async, StartAsync startAsync) {
  elSSP<R> resource(new R());
  resource->setInstanceToken(token);
  if (async) {
    startAsync(*resource);
  } else {
    resource->finishLoad(resource->load(token.c_str()));
  }
  return resource;
}
