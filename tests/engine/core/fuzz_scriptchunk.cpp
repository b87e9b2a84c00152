// The script loader over arbitrary source text: the text is run in a fresh
// context (Lua memory from the script pools, a memory budget and an
// instruction limit, also over metamethods the getters call, so the fuzzer
// never stalls), then its globals are walked
// through script references.
//
// Precompiled chunks are loaded but not run: the loader must refuse damaged
// counts and lengths within the script memory bounds, while running bytecode
// is left to chunks the build compiled (the interpreter's own checks of
// instructions are not complete).
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "tests/support/memoryfiles.h"
#include "tests/support/scriptlimits.h"

namespace {

void walk(const elScriptRef& table, int depth) {
  if (depth > 3 || table.type() != kScriptTable) return;
  table.getLength();
  table.toVec4();
  table.toColour();
  int steps = 0;
  for (elScriptRef k = table.firstKey(); !k.isNil() && steps < 64; k = table.nextKey(k), ++steps) {
    elScriptRef v = table.get(k);
    v.toString();
    v.toFloat();
    walk(v, depth + 1);
  }
  table.getStringAt(0);
  table.getFloat("x");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static memoryFileManager* files = new memoryFileManager();
  (void)files;
  elScriptContext::initPool();
  elSSP<elScriptContext> ctx = elScriptContext::create(elResource("fuzz_missing_script"));
  if (!ctx || ctx->state() == nullptr) return 0;
  lua_State* L = ctx->state();
  scriptlimits::apply(L);
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == 0x1B) {
    int top = lua_gettop(L);
    luaL_loadbuffer(L, text.data(), text.size(), "fuzz");
    lua_settop(L, top);
    return 0;
  }
  ctx->runChunk(text.data(), text.size(), "fuzz");
  for (const char* name : {"A", "B", "T", "Version", "config"}) {
    elScriptRef g = ctx->getGlobal(name);
    g.toString();
    walk(g, 0);
  }
  ctx->getVersion();
  return 0;
}
