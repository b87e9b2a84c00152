// A reference to one Lua value of a script context, kept in the state's
// registry; it keeps the context alive. Getters read a table's fields by name
// (ordinary indexing) or by 0-based position (raw access) and convert them;
// each leaves the Lua stack as it found it. A reference that does not hold a
// table answers every field read with nil, 0, null or false.
#pragma once

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/scripts/scriptcontext.h"

struct lua_State;

enum elScriptValueType : int32_t {
  kScriptNil = 0,
  kScriptBoolean = 1,
  kScriptNumber = 2,
  kScriptString = 3,
  kScriptTable = 4,
  kScriptFunction = 5,
  kScriptOther = 6,
};

class elScriptRef {
 public:
  elScriptRef() = default;
  // References a copy of the value at the stack index: negative counts from
  // the top, 0 and up means Lua index i + 1.
  elScriptRef(int index, lua_State* state, const elSSP<elScriptContext>& owner);
  elScriptRef(const elScriptRef& other);
  elScriptRef& operator=(const elScriptRef& other);
  ~elScriptRef();

  elScriptValueType type() const { return m_type; }
  bool isNil() const { return m_type == kScriptNil; }

  bool toBool() const;
  float toFloat() const;
  // Valid while the value is referenced (strings) or until the next number
  // is turned into text on this context.
  const char* toString() const;
  elVec3 toVec3() const;
  elVec4 toVec4() const;
  elColour toColour() const;
  int32_t getLength() const;

  elScriptRef get(const char* name) const;
  elScriptRef get(const elScriptRef& key) const;
  elScriptRef getAt(int32_t i) const;
  float getFloat(const char* name) const;
  float getFloatAt(int32_t i) const;
  const char* getString(const char* name) const;
  const char* getStringAt(int32_t i) const;
  bool getBool(const char* name) const;
  bool getBoolAt(int32_t i) const;
  bool hasField(const char* name) const;
  // The field as a float when it holds a number (text is not converted);
  // false, leaving `out` as it is, for any other value.
  bool getNumber(const char* name, float& out) const;
  // hasField and getFloat in one look-up: false when the field is nil;
  // otherwise true with `out` as getFloat gives it.
  bool getFloatIfPresent(const char* name, float& out) const;

  elScriptRef firstKey() const;
  elScriptRef nextKey(const elScriptRef& key) const;

  int registryRef() const { return m_ref; }

 private:
  // Pushes the referenced value (nil for none); false without a state.
  bool push() const;
  // Pushes field / element of the referenced table; false (nothing pushed)
  // when the value is not a table.
  bool pushField(const char* name) const;
  bool pushElement(int32_t i) const;
  bool pushKeyed(const elScriptRef& key) const;
  elScriptRef refTop() const;  // references the top value, pops it
  bool boolTop() const;
  float floatTop() const;
  const char* stringTop() const;

  elScriptValueType m_type = kScriptNil;
  lua_State* m_state = nullptr;
  int m_ref = -1;
  elSSP<elScriptContext> m_owner;
};
