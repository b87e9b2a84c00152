// Script references: getters by name and position, conversions, vectors and
// colours, iteration, and the lifetime of the context behind them.
#include <gtest/gtest.h>

#include <set>
#include <string>

extern "C" {
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "support/memoryfiles.h"

namespace {

// The globals each test reads; C++ positions start at 0, so getStringAt(0) on Mixed reads Lua's
// element 1, the number 2, while Proxy answers every by-name read through __index but raw slot 1
// holds "raw one", and Failing raises an error for any key it lacks.
const char kSource[] = R"(
Numbers = { 1, 2, 3 }
Named = { a = 1, b = 2 }
Empty = {}
Mixed = { 2, "two", {}, true, false, "4.5", name = "car", flag = false, speed = 12.5, text = "7" }
V3 = { 1, 2, 3 }
V4 = { 1, 2, 3, 4 }
Short = { 5 }
Rgb = { 255, 128, 0 }
Rgba = { 255, 128, 0, 51 }
Proxy = setmetatable({}, { __index = function(t, k) return "via " .. k end })
Proxy[1] = "raw one"
Failing = setmetatable({}, { __index = function(t, k) error("no field " .. k) end })
Keys = { x = 1, y = 2, z = 3 }
Count = 3
Name = "pelmar"
Yes = true
)";

class scriptRefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool is set up before the context is created from the resource whose script is the
    // in-memory file added next.
    elScriptContext::initPool();
    files.add("scripts/refs.luac", kSource);
    ctx = elScriptContext::create(elResource("refs"));
    // A null context stops the test here, before any test body dereferences ctx.
    ASSERT_TRUE(ctx);
  }
  // Live registry references of the state (slots holding a value other
  // than the free-list links).
  int liveRefs() {
    lua_State* L = ctx->state();
    int n = 0;
    // Starts lua_next from the nil key; each pass pops only the value, leaving the key for the
    // next call, and the final lua_next pops the key, so the stack ends at the height it started.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
      if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) != LUA_TNUMBER) ++n;
      lua_pop(L, 1);
    }
    return n;
  }
  // Declared before ctx, so the files are destroyed after the context that loaded from them.
  memoryFileManager files;
  elSSP<elScriptContext> ctx;
};

TEST_F(scriptRefTest, LengthOfArraysAndNamedTables) {
  struct {
    const char* global;
    int32_t length;
  } cases[] = {{"Numbers", 3}, {"Named", 2}, {"Empty", 0}, {"Keys", 3}, {"Count", 0}, {"Missing", 0}};
  for (const auto& c : cases) EXPECT_EQ(c.length, ctx->getGlobal(c.global).getLength()) << c.global;
}

TEST_F(scriptRefTest, TypesAndConversions) {
  EXPECT_EQ(kScriptTable, ctx->getGlobal("Numbers").type());
  EXPECT_EQ(kScriptNumber, ctx->getGlobal("Count").type());
  EXPECT_EQ(kScriptString, ctx->getGlobal("Name").type());
  EXPECT_EQ(kScriptBoolean, ctx->getGlobal("Yes").type());
  EXPECT_EQ(kScriptFunction, ctx->getGlobal("print").type());
  EXPECT_EQ(kScriptNil, ctx->getGlobal("Missing").type());

  elScriptRef mixed = ctx->getGlobal("Mixed");
  EXPECT_STREQ("2", mixed.getStringAt(0));      // a number's text
  EXPECT_STREQ("two", mixed.getStringAt(1));
  EXPECT_EQ(nullptr, mixed.getStringAt(2));     // a table has no text
  EXPECT_TRUE(mixed.getBoolAt(2));              // every value but nil and false is true
  EXPECT_TRUE(mixed.getBoolAt(3));
  EXPECT_FALSE(mixed.getBoolAt(4));
  EXPECT_FLOAT_EQ(4.5f, mixed.getFloatAt(5));   // numeric text reads as a number
  // Text that is not numeric gives 0, as does position 99, which holds nothing.
  EXPECT_FLOAT_EQ(0.0f, mixed.getFloatAt(1));
  EXPECT_FLOAT_EQ(0.0f, mixed.getFloatAt(99));
  EXPECT_STREQ("car", mixed.getString("name"));
  EXPECT_FLOAT_EQ(12.5f, mixed.getFloat("speed"));
  EXPECT_FLOAT_EQ(7.0f, mixed.getFloat("text"));
  // The number 12.5 read as text becomes "12.5", matching the numeric text read back as 7 on the
  // line before.
  EXPECT_STREQ("12.5", mixed.getString("speed"));
  EXPECT_FALSE(mixed.getBool("missing"));
  EXPECT_FALSE(mixed.hasField("missing"));
  EXPECT_TRUE(mixed.hasField("flag"));          // present though false
  EXPECT_FALSE(mixed.getBool("flag"));
  EXPECT_EQ(nullptr, mixed.getString("missing"));
  EXPECT_TRUE(mixed.get("missing").isNil());
  EXPECT_TRUE(ctx->getGlobal("Yes").toBool());
  EXPECT_STREQ("pelmar", ctx->getGlobal("Name").toString());
  EXPECT_FLOAT_EQ(3.0f, ctx->getGlobal("Count").toFloat());
}

TEST_F(scriptRefTest, ByNameIndexesOrdinarilyByPositionRaw) {
  elScriptRef proxy = ctx->getGlobal("Proxy");
  EXPECT_STREQ("via speed", proxy.getString("speed"));  // the metatable applies
  EXPECT_STREQ("raw one", proxy.getStringAt(0));
  // Position 1 is Lua's index 2, which has no raw value; through __index it would have read "via
  // 2".
  EXPECT_EQ(nullptr, proxy.getStringAt(1));            // raw access: no metatable
  // A metamethod that raises an error gives nil, not the end of the process.
  elScriptRef failing = ctx->getGlobal("Failing");
  EXPECT_TRUE(failing.get("speed").isNil());
  EXPECT_FALSE(failing.hasField("speed"));
  EXPECT_EQ(0.0f, failing.getFloat("speed"));
}

TEST_F(scriptRefTest, VectorsAndColours) {
  // Three elements fill x, y, z and w becomes 1; with four elements (V4) w takes the fourth, 4.
  elVec4 v4a = ctx->getGlobal("V3").toVec4();
  EXPECT_EQ(1.0f, v4a.x);
  EXPECT_EQ(3.0f, v4a.z);
  EXPECT_EQ(1.0f, v4a.w);
  elVec4 v4b = ctx->getGlobal("V4").toVec4();
  EXPECT_EQ(4.0f, v4b.w);
  elVec3 v3 = ctx->getGlobal("Short").toVec3();
  EXPECT_EQ(5.0f, v3.x);
  EXPECT_EQ(0.0f, v3.y);  // missing elements read as 0
  EXPECT_EQ(0.0f, v3.z);
  elColour rgb = ctx->getGlobal("Rgb").toColour();
  EXPECT_FLOAT_EQ(1.0f, rgb.r);
  // Channels are divided by 255: 128 / 255 gives 0.50196, and Rgba's 51 / 255 gives 0.2; with
  // three elements alpha is 1.
  EXPECT_NEAR(0.50196f, rgb.g, 1e-5f);
  EXPECT_FLOAT_EQ(0.0f, rgb.b);
  EXPECT_FLOAT_EQ(1.0f, rgb.a);
  EXPECT_FLOAT_EQ(0.2f, ctx->getGlobal("Rgba").toColour().a);
}

TEST_F(scriptRefTest, IterationVisitsEveryKeyOnce) {
  elScriptRef keys = ctx->getGlobal("Keys");
  std::set<std::string> seen;
  float sum = 0;
  int steps = 0;
  for (elScriptRef k = keys.firstKey(); !k.isNil(); k = keys.nextKey(k)) {
    seen.insert(k.toString());
    sum += keys.get(k).toFloat();
    // Bounds the loop if nextKey never returns nil, so an endless iteration fails instead of
    // hanging.
    ASSERT_LT(++steps, 10);
  }
  EXPECT_EQ((std::set<std::string>{"x", "y", "z"}), seen);
  // The values of x, y and z are 1 + 2 + 3.
  EXPECT_EQ(6.0f, sum);
  EXPECT_TRUE(ctx->getGlobal("Empty").firstKey().isNil());
  // A non-table has no keys, so iteration over it ends at once.
  EXPECT_TRUE(ctx->getGlobal("Count").firstKey().isNil());
}

TEST_F(scriptRefTest, NonTablesAnswerWithDefaults) {
  elScriptRef count = ctx->getGlobal("Count");
  EXPECT_TRUE(count.get("x").isNil());
  EXPECT_EQ(nullptr, count.getString("x"));
  EXPECT_EQ(0.0f, count.getFloatAt(0));
  EXPECT_FALSE(count.hasField("x"));
  // A default-constructed reference has no context and answers with the empty defaults.
  elScriptRef none;
  EXPECT_EQ(nullptr, none.toString());
  EXPECT_FALSE(none.toBool());
  EXPECT_EQ(0, none.getLength());
}

// A number-only read by name: the same value as reading the field and taking
// its number, nothing for text (even numeric), other kinds, missing fields,
// non-tables or an erroring index; the stack and registry are left as found.
TEST_F(scriptRefTest, NumberByNameReadsOnlyNumbers) {
  lua_State* L = ctx->state();
  const int top = lua_gettop(L);
  const int refs = liveRefs();
  struct {
    const char* global;
    const char* field;
    bool found;
    float value;
  } cases[] = {{"Mixed", "speed", true, 12.5f}, {"Mixed", "text", false, 0}, {"Mixed", "name", false, 0},
               {"Mixed", "flag", false, 0},     {"Mixed", "none", false, 0}, {"Keys", "y", true, 2.0f},
               {"Count", "x", false, 0},        {"Failing", "x", false, 0},  {"Proxy", "x", false, 0}};
  for (const auto& c : cases) {
    // The -1 sentinel shows that a failed read leaves out untouched.
    float out = -1.0f;
    const elScriptRef table = ctx->getGlobal(c.global);
    EXPECT_EQ(c.found, table.getNumber(c.field, out)) << c.global << "." << c.field;
    EXPECT_EQ(c.found ? c.value : -1.0f, out) << c.global << "." << c.field;
    const elScriptRef field = table.get(c.field);
    // Cross-checks against the general field read: a hit equals its number, and each miss is some
    // other kind of value.
    if (c.found) EXPECT_EQ(field.toFloat(), out);
    else EXPECT_NE(kScriptNumber, field.type());
  }
  EXPECT_EQ(top, lua_gettop(L));
  // The reads must release every registry reference they take.
  EXPECT_EQ(refs, liveRefs());
}

// A float read that also says whether the field is there: the same answers as
// hasField then getFloat, field by field.
TEST_F(scriptRefTest, FloatIfPresentMatchesHasFieldThenGetFloat) {
  lua_State* L = ctx->state();
  const int top = lua_gettop(L);
  const char* fields[] = {"speed", "text", "name", "flag", "none", "x", "y"};
  for (const char* global : {"Mixed", "Keys", "Count", "Failing", "Proxy", "Missing"}) {
    const elScriptRef table = ctx->getGlobal(global);
    for (const char* field : fields) {
      float out = -1.0f;
      const bool present = table.getFloatIfPresent(field, out);
      EXPECT_EQ(table.hasField(field), present) << global << "." << field;
      // When absent, out must keep its sentinel, which shows that getFloatIfPresent writes nothing
      // then.
      EXPECT_EQ(present ? table.getFloat(field) : -1.0f, out) << global << "." << field;
    }
  }
  EXPECT_EQ(top, lua_gettop(L));
}

TEST_F(scriptRefTest, StackHeightIsUnchanged) {
  lua_State* L = ctx->state();
  int top = lua_gettop(L);
  elScriptRef mixed = ctx->getGlobal("Mixed");
  mixed.getLength();
  mixed.getStringAt(0);
  mixed.getFloat("speed");
  mixed.hasField("flag");
  mixed.get("name").toString();
  // Both references come from separate getGlobal calls; the key from one table's firstKey is
  // passed to the other's nextKey.
  ctx->getGlobal("Keys").nextKey(ctx->getGlobal("Keys").firstKey());
  ctx->getGlobal("Rgb").toColour();
  EXPECT_EQ(top, lua_gettop(L));
}

TEST_F(scriptRefTest, AssignmentsLeaveNoRegistrySlotsBehind) {
  int before = liveRefs();
  {
    elScriptRef a = ctx->getGlobal("Numbers");
    elScriptRef b = ctx->getGlobal("Named");
    // 51 swaps is an odd count, so a ends as Named, whose length is 2.
    for (int i = 0; i < 51; ++i) {
      elScriptRef t = a;
      a = b;
      b = t;
      elScriptRef& alias = a;
      // Self-assignment through an alias must neither free nor leak the registry slot.
      a = alias;
    }
    EXPECT_EQ(2, a.getLength());
    elScriptRef nil = ctx->getGlobal("Missing");
    // Assigning a nil reference releases a's slot; the enclosing scope then releases the rest.
    a = nil;
    EXPECT_TRUE(a.isNil());
  }
  EXPECT_EQ(before, liveRefs());
}

TEST_F(scriptRefTest, ReferenceKeepsItsContextAlive) {
  elScriptRef numbers = ctx->getGlobal("Numbers");
  ctx.reset();
  // The reference holds the context, so it outlives the fixture's pointer.
  EXPECT_EQ(1, elScriptContext::liveContexts());
  EXPECT_EQ(3, numbers.getLength());
  EXPECT_FLOAT_EQ(2.0f, numbers.getFloatAt(1));
  // Dropping the last reference destroys the context, bringing the count to 0.
  numbers = elScriptRef();
  EXPECT_EQ(0, elScriptContext::liveContexts());
}

}  // namespace
