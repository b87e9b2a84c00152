/*
 * Wraps Lua values held in a context's registry so C++ readers can query them without touching the
 * Lua stack. A read pushes the referenced value with push and narrows it to a field or element
 * with pushField, pushElement or pushKeyed. One of the *Top helpers then converts the result and
 * pops it, so every call leaves the stack balanced. Named and keyed reads go through indexTop,
 * which runs metamethods in protected mode; positional reads are raw. Copies and assignments each
 * take their own registry slot, and the destructor frees it.
 */
#include "engine/core/scripts/scriptref.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Lua types with no value of their own in the enum, such as userdata and threads, all become
// kScriptOther.
elScriptValueType mapType(int t) {
  switch (t) {
    case LUA_TNIL: return kScriptNil;
    case LUA_TBOOLEAN: return kScriptBoolean;
    case LUA_TNUMBER: return kScriptNumber;
    case LUA_TSTRING: return kScriptString;
    case LUA_TTABLE: return kScriptTable;
    case LUA_TFUNCTION: return kScriptFunction;
    default: return kScriptOther;
  }
}

// A copy of the value at `index` stored in the registry (-1 for nil).
int makeRef(lua_State* L, int index) {
  // luaL_ref pops what it stores, so a copy is pushed first and the original stays where it was; a
  // nil value gets LUA_REFNIL and no slot.
  lua_pushvalue(L, index);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Indexes its first argument with its second (metamethods apply).
int indexValue(lua_State* L) {
  // Runs inside lua_pcall from indexTop with table and key as arguments 1 and 2; the key is
  // replaced by the result, which is returned.
  lua_gettable(L, 1);
  return 1;
}

// With the table at -2 and the key at -1, replaces both with table[key].
// Tables with a metatable are indexed in protected mode, so an erroring
// metamethod gives nil instead of ending the process.
void indexTop(lua_State* L) {
  if (!lua_getmetatable(L, -2)) {
    lua_gettable(L, -2);
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_pushcfunction(L, indexValue);
  // The stack goes from table, key to indexValue, table, key, the layout lua_pcall needs for two
  // arguments and one result.
  lua_insert(L, -3);
  if (lua_pcall(L, 2, 1, 0) != 0) {
    // Drops the error message and leaves nil, so in both branches table and key end up as exactly
    // one value.
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

}  // namespace

elScriptRef::elScriptRef(int index, lua_State* state, const elSSP<elScriptContext>& owner)
    : m_state(state), m_owner(owner) {
  if (m_state == nullptr) return;
  // Example: index 0 reads Lua slot 1, and index -1 reads the top.
  int luaIndex = index >= 0 ? index + 1 : index;
  m_type = mapType(lua_type(m_state, luaIndex));
  // Nil values take no registry slot; push turns LUA_REFNIL back into nil.
  m_ref = m_type == kScriptNil ? LUA_REFNIL : makeRef(m_state, luaIndex);
}

elScriptRef::elScriptRef(const elScriptRef& other) : m_type(other.m_type), m_state(other.m_state), m_owner(other.m_owner) {
  // The copy gets its own slot for the same value, so each object's destructor frees only its own
  // slot.
  if (m_state != nullptr && other.m_ref != LUA_REFNIL && other.m_ref != LUA_NOREF) {
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, other.m_ref);
    m_ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
  }
}

elScriptRef& elScriptRef::operator=(const elScriptRef& other) {
  if (this == &other) return *this;
  // The new slot is taken through other's state before the old one is freed through this one's,
  // since the two may belong to different states.
  int newRef = LUA_REFNIL;
  if (other.m_state != nullptr && other.m_ref != LUA_REFNIL && other.m_ref != LUA_NOREF) {
    lua_rawgeti(other.m_state, LUA_REGISTRYINDEX, other.m_ref);
    newRef = luaL_ref(other.m_state, LUA_REGISTRYINDEX);
  }
  if (m_state != nullptr && m_ref != LUA_REFNIL) luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
  m_type = other.m_type;
  m_state = other.m_state;
  m_ref = newRef;
  m_owner = other.m_owner;  // the new owner gains its use before the old one loses its own
  return *this;
}

elScriptRef::~elScriptRef() {
  // The slot is freed while m_owner still keeps the context, and so its state, alive.
  if (m_state != nullptr && m_ref != LUA_REFNIL) luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
  m_ref = LUA_REFNIL;
  m_owner.reset();
}

bool elScriptRef::push() const {
  if (m_state == nullptr) return false;
  if (m_ref == LUA_REFNIL) {
    lua_pushnil(m_state);
  } else {
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_ref);
  }
  return true;
}

bool elScriptRef::pushField(const char* name) const {
  if (m_type != kScriptTable || !push()) return false;
  // A null name reads the empty-string key.
  lua_pushstring(m_state, name ? name : "");
  indexTop(m_state);
  return true;
}

bool elScriptRef::pushElement(int32_t i) const {
  if (m_type != kScriptTable || !push()) return false;
  // Positions are 0-based: element 0 is the table's [1]. Raw access skips metamethods.
  lua_rawgeti(m_state, -1, i + 1);
  lua_remove(m_state, -2);
  return true;
}

bool elScriptRef::pushKeyed(const elScriptRef& key) const {
  if (m_type != kScriptTable || !push()) return false;
  if (key.m_state == m_state) {
    key.push();
  } else {
    lua_pushnil(m_state);  // a key of another state cannot be used here
  }
  // A nil key is never indexed: table and key are both dropped and nil takes their place, as for a
  // missing field.
  if (lua_isnil(m_state, -1)) {
    lua_pop(m_state, 2);
    lua_pushnil(m_state);
    return true;
  }
  indexTop(m_state);
  return true;
}

elScriptRef elScriptRef::refTop() const {
  elScriptRef r(-1, m_state, m_owner);
  lua_pop(m_state, 1);
  return r;
}

bool elScriptRef::boolTop() const {
  bool b = lua_toboolean(m_state, -1) != 0;
  lua_pop(m_state, 1);
  return b;
}

float elScriptRef::floatTop() const {
  float f = 0.0f;
  int t = lua_type(m_state, -1);
  // Strings convert as Lua converts them; text that is not a number, and every other type, gives
  // 0.
  if (t == LUA_TNUMBER || t == LUA_TSTRING) f = static_cast<float>(lua_tonumber(m_state, -1));
  lua_pop(m_state, 1);
  return f;
}

const char* elScriptRef::stringTop() const {
  const char* s = nullptr;
  int t = lua_type(m_state, -1);
  if (t == LUA_TSTRING) {
    s = lua_tostring(m_state, -1);
  } else if (t == LUA_TNUMBER && m_owner) {
    s = m_owner->numberText(lua_tonumber(m_state, -1));
  }
  lua_pop(m_state, 1);
  return s;
}

bool elScriptRef::toBool() const { return push() ? boolTop() : false; }
float elScriptRef::toFloat() const { return push() ? floatTop() : 0.0f; }
const char* elScriptRef::toString() const { return push() ? stringTop() : nullptr; }

elVec3 elScriptRef::toVec3() const { return elVec3(getFloatAt(0), getFloatAt(1), getFloatAt(2)); }

elVec4 elScriptRef::toVec4() const {
  // With fewer than four elements, w is 1.
  float w = getLength() >= 4 ? getFloatAt(3) : 1.0f;
  return elVec4(getFloatAt(0), getFloatAt(1), getFloatAt(2), w);
}

elColour elScriptRef::toColour() const {
  // Components are 0 to 255: {255, 51, 0} gives (1, 0.2, 0, 1), with alpha 1 when there is no
  // fourth element.
  float a = getLength() >= 4 ? getFloatAt(3) / 255.0f : 1.0f;
  return elColour(getFloatAt(0) / 255.0f, getFloatAt(1) / 255.0f, getFloatAt(2) / 255.0f, a);
}

int32_t elScriptRef::getLength() const {
  if (m_type != kScriptTable || !push()) return 0;
  // A table with no array part, such as {a = 1, b = 2}, has length 0 here, so its pairs are
  // counted instead, giving 2.
  int32_t n = static_cast<int32_t>(lua_objlen(m_state, -1));
  if (n == 0) {
    lua_pushnil(m_state);
    while (lua_next(m_state, -2) != 0) {
      ++n;
      lua_pop(m_state, 1);
    }
  }
  lua_pop(m_state, 1);
  return n;
}

elScriptRef elScriptRef::get(const char* name) const { return pushField(name) ? refTop() : elScriptRef(); }
elScriptRef elScriptRef::get(const elScriptRef& key) const { return pushKeyed(key) ? refTop() : elScriptRef(); }
elScriptRef elScriptRef::getAt(int32_t i) const { return pushElement(i) ? refTop() : elScriptRef(); }
float elScriptRef::getFloat(const char* name) const { return pushField(name) ? floatTop() : 0.0f; }
float elScriptRef::getFloatAt(int32_t i) const { return pushElement(i) ? floatTop() : 0.0f; }
const char* elScriptRef::getString(const char* name) const { return pushField(name) ? stringTop() : nullptr; }
const char* elScriptRef::getStringAt(int32_t i) const { return pushElement(i) ? stringTop() : nullptr; }
bool elScriptRef::getBool(const char* name) const { return pushField(name) ? boolTop() : false; }
bool elScriptRef::getBoolAt(int32_t i) const { return pushElement(i) ? boolTop() : false; }

bool elScriptRef::hasField(const char* name) const {
  if (!pushField(name)) return false;
  // Only nil counts as absent; a field holding false is present.
  bool present = !lua_isnil(m_state, -1);
  lua_pop(m_state, 1);
  return present;
}

bool elScriptRef::getNumber(const char* name, float& out) const {
  if (!pushField(name)) return false;
  const bool number = lua_type(m_state, -1) == LUA_TNUMBER;
  if (number) out = static_cast<float>(lua_tonumber(m_state, -1));
  lua_pop(m_state, 1);
  return number;
}

bool elScriptRef::getFloatIfPresent(const char* name, float& out) const {
  if (!pushField(name)) return false;
  if (lua_isnil(m_state, -1)) {
    lua_pop(m_state, 1);
    return false;
  }
  out = floatTop();
  return true;
}

elScriptRef elScriptRef::firstKey() const {
  if (m_type != kScriptTable || !push()) return elScriptRef();
  lua_pushnil(m_state);
  // lua_next pops the nil key and, on success, pushes key and value; on an empty table it pushes
  // nothing, so only the table remains to pop.
  if (lua_next(m_state, -2) == 0) {
    lua_pop(m_state, 1);
    return elScriptRef();
  }
  lua_pop(m_state, 1);  // the value
  elScriptRef key = refTop();
  lua_pop(m_state, 1);  // the table
  return key;
}

elScriptRef elScriptRef::nextKey(const elScriptRef& key) const {
  if (m_type != kScriptTable || key.m_state != m_state || key.isNil() || !push()) return elScriptRef();
  key.push();
  // A key that is no longer in the table would make lua_next raise an error
  // outside a protected call; check it first.
  lua_pushvalue(m_state, -1);
  lua_rawget(m_state, -3);
  bool present = !lua_isnil(m_state, -1);
  lua_pop(m_state, 1);
  if (!present || lua_next(m_state, -2) == 0) {
    // If the key is absent, table and key are both still on the stack; if lua_next returned 0, it
    // has already popped the key and left the table.
    lua_pop(m_state, present ? 1 : 2);
    return elScriptRef();
  }
  lua_pop(m_state, 1);
  elScriptRef next = refTop();
  lua_pop(m_state, 1);
  return next;
}
