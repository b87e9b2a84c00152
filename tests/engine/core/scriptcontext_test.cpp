// Script loading and running, the excluded libraries, and Lua's block pools.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "support/memoryfiles.h"

namespace {

// A precompiled chunk of the source, as luac makes it.
std::vector<uint8_t> compile(const std::string& source) {
  lua_State* L = luaL_newstate();
  EXPECT_EQ(0, luaL_loadstring(L, source.c_str()));
  std::vector<uint8_t> out;
  lua_dump(L, [](lua_State*, const void* p, size_t n, void* ud) {
    auto* v = static_cast<std::vector<uint8_t>*>(ud);
    v->insert(v->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return 0;
  }, &out);
  lua_close(L);
  return out;
}

class scriptTest : public ::testing::Test {
 protected:
  void SetUp() override { elScriptContext::initPool(); }
  void TearDown() override { EXPECT_EQ(0, elScriptContext::liveContexts()); }
  elSSP<elScriptContext> make(const char* name) { return elScriptContext::create(elResource(name)); }
  memoryFileManager files;
};

TEST_F(scriptTest, ScriptsFolderWinsThenPlainNameThenNothing) {
  files.add("scripts/config/game.luac", compile("Where = 'scripts'"));
  files.add("config/game.luac", "Where = 'plain'");
  files.add("config/other.luac", "Where = 'plain other'");
  EXPECT_STREQ("scripts", make("config/game")->getGlobal("Where").toString());
  EXPECT_STREQ("plain other", make("Config/Other")->getGlobal("Where").toString());
  EXPECT_TRUE(elScript::exists("config/other"));
  EXPECT_FALSE(elScript::exists("config/none"));
  elSSP<elScriptContext> none = make("config/none");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->getGlobal("Where").isNil());
  EXPECT_EQ(nullptr, none->getVersion());
}

TEST_F(scriptTest, ChunkSizeAndTerminator) {
  std::vector<uint8_t> chunk = compile("A = 1");
  files.add("scripts/bin.luac", chunk);
  files.add("scripts/src.luac", "A = 2");
  elScript bin;
  ASSERT_TRUE(bin.load("bin"));
  EXPECT_EQ(static_cast<int32_t>(chunk.size()), bin.size());
  EXPECT_EQ(0, std::memcmp(bin.data(), chunk.data(), chunk.size()));
  elScript src;
  ASSERT_TRUE(src.load("src"));
  EXPECT_EQ(5, src.size());
  EXPECT_EQ('\0', src.data()[5]);
  elScript missing;
  EXPECT_FALSE(missing.load("missing"));
  EXPECT_EQ(0, missing.size());
}

TEST_F(scriptTest, EachContextLoadsTheFileAgainAndKeepsNothingOfIt) {
  files.add("scripts/count.luac", "Count = 7");
  int before = files.opens;
  EXPECT_EQ(7.0f, make("count")->getGlobal("Count").toFloat());
  EXPECT_EQ(7.0f, make("count")->getGlobal("Count").toFloat());
  EXPECT_EQ(before + 2, files.opens);
  elScriptRegistry::instance().releaseUnused();
  elResource name("count");
  EXPECT_EQ(nullptr, elScriptRegistry::instance().find(name));  // dropped after each run
}

TEST_F(scriptTest, VersionAsTextOrNull) {
  struct {
    const char* source;
    const char* version;
  } cases[] = {{"Version = '1.2.3'", "1.2.3"}, {"Version = 12", "12"}, {"Version = 0.5", "0.5"},
               {"Version = {}", nullptr},      {"", nullptr}};
  for (const auto& c : cases) {
    files.add("scripts/version.luac", c.source);
    elSSP<elScriptContext> ctx = make("version");
    const char* v = ctx->getVersion();
    if (c.version == nullptr) {
      EXPECT_EQ(nullptr, v) << c.source;
    } else {
      ASSERT_NE(nullptr, v) << c.source;
      EXPECT_STREQ(c.version, v) << c.source;
    }
  }
}

TEST_F(scriptTest, FailuresKeepEarlierGlobals) {
  files.add("scripts/half.luac", "A = 1\nerror('stop')\nB = 2");
  files.add("scripts/syntax.luac", "A = = 1");
  elSSP<elScriptContext> half = make("half");
  EXPECT_EQ(1.0f, half->getGlobal("A").toFloat());
  EXPECT_TRUE(half->getGlobal("B").isNil());
  EXPECT_TRUE(make("syntax")->getGlobal("A").isNil());
  lua_State* L = half->state();
  int top = lua_gettop(L);
  EXPECT_FALSE(half->runChunk("x =", 3, "bad"));
  EXPECT_TRUE(half->runChunk("C = A + 1", 9, "good"));
  EXPECT_EQ(top, lua_gettop(L));
  EXPECT_EQ(2.0f, half->getGlobal("C").toFloat());
}

TEST_F(scriptTest, OnlyTheListedLibrariesAreOpen) {
  files.add("scripts/libs.luac",
            "Present = { math ~= nil, table ~= nil, coroutine ~= nil, math.mod ~= nil, pairs ~= nil, pcall ~= nil }\n"
            "Absent = { string == nil, io == nil, os == nil, debug == nil, package == nil, require == nil,\n"
            "           dofile == nil, loadfile == nil, loadstring == nil }\n"
            "Pi = math.pi\n");
  elSSP<elScriptContext> ctx = make("libs");
  elScriptRef present = ctx->getGlobal("Present");
  elScriptRef absent = ctx->getGlobal("Absent");
  ASSERT_EQ(6, present.getLength());
  ASSERT_EQ(9, absent.getLength());
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(present.getBoolAt(i)) << i;
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(absent.getBoolAt(i)) << i;
  EXPECT_FLOAT_EQ(3.14159265f, ctx->getGlobal("Pi").toFloat());
}

// ------------------------------------------------------------ allocator

TEST(scriptAllocTest, SmallToMediumToHeapMoves) {
  elScriptContext::closeIdleStates();  // no state of an earlier test holds pages
  auto* small = static_cast<uint8_t*>(scriptAlloc(nullptr, nullptr, 0, 20));
  ASSERT_NE(nullptr, small);
  EXPECT_EQ(1u, elScriptContext::poolPagesInUse(false));
  for (int i = 0; i < 32; ++i) small[i] = static_cast<uint8_t>(i);
  auto* medium = static_cast<uint8_t*>(scriptAlloc(nullptr, small, 20, 100));
  EXPECT_EQ(0u, elScriptContext::poolPagesInUse(false));  // the small page went with its last block
  EXPECT_EQ(1u, elScriptContext::poolPagesInUse(true));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(i, medium[i]);  // the whole small block moved
  for (int i = 32; i < 160; ++i) medium[i] = static_cast<uint8_t>(i);
  auto* heap = static_cast<uint8_t*>(scriptAlloc(nullptr, medium, 100, 200));
  EXPECT_EQ(0u, elScriptContext::poolPagesInUse(true));
  for (int i = 0; i < 160; ++i) EXPECT_EQ(i, heap[i]);
  auto* bigger = static_cast<uint8_t*>(scriptAlloc(nullptr, heap, 200, 5000));
  for (int i = 0; i < 160; ++i) EXPECT_EQ(i, bigger[i]);
  auto* back = static_cast<uint8_t*>(scriptAlloc(nullptr, bigger, 5000, 10));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(i, back[i]);
  EXPECT_EQ(1u, elScriptContext::poolPagesInUse(false));
  EXPECT_EQ(nullptr, scriptAlloc(nullptr, back, 10, 0));
  EXPECT_EQ(0u, elScriptContext::poolPagesInUse(false));
}

TEST(scriptAllocTest, PagesFillAndEmpty) {
  elScriptContext::closeIdleStates();  // no state of an earlier test holds pages
  std::vector<void*> blocks;
  for (int i = 0; i < 1024; ++i) {
    void* b = scriptAlloc(nullptr, nullptr, 0, 32);
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(b) & 31);
    blocks.push_back(b);
  }
  EXPECT_EQ(32u, elScriptContext::poolPagesInUse(false));
  for (int i = 0; i < 32; ++i) scriptAlloc(nullptr, blocks[static_cast<size_t>(i)], 32, 0);
  EXPECT_EQ(31u, elScriptContext::poolPagesInUse(false));
  // Past every page the blocks come from the heap.
  for (int i = 0; i < 352 * 32; ++i) blocks.push_back(scriptAlloc(nullptr, nullptr, 0, 16));
  EXPECT_EQ(352u, elScriptContext::poolPagesInUse(false));
  for (size_t i = 32; i < blocks.size(); ++i) scriptAlloc(nullptr, blocks[i], 16, 0);
  EXPECT_EQ(0u, elScriptContext::poolPagesInUse(false));
}

// A damaged length field in a precompiled chunk, or a script that grows
// without end, gets Lua's memory error instead of the memory: the run fails
// with a message, earlier globals stay, and the reader keeps its defaults.
TEST_F(scriptTest, MemoryBoundsFailTheRunWithAMessage) {
  std::vector<uint8_t> damaged = compile("Speed = 3");
  // After the 12-byte header comes the source name's 8-byte length: one byte
  // set high asks for about a terabyte.
  ASSERT_GT(damaged.size(), 20u);
  damaged[12 + 5] = 0x01;
  files.add("scripts/particles/damaged.luac", damaged);
  // Strings doubled past one block's bound; then blocks under it that add up
  // past one context's bound.
  files.add("scripts/doubling.luac", "A = 1 local s = 'x' for i = 1, 40 do s = s .. s; B = i end");
  files.add("scripts/many.luac",
            "local s = 'x' for i = 1, 25 do s = s .. s end\n"
            "T = {} for i = 1, 16 do T[i] = s .. i; N = i end");
  struct {
    const char* name;
    const char* global;
    float last;  // the global's value when the run stopped; 0 for nil
  } cases[] = {{"particles/damaged", "Speed", 0.0f}, {"doubling", "B", 26.0f}, {"many", "N", 7.0f}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    elSSP<elScriptContext> ctx = make(c.name);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ctx) << c.name;
    EXPECT_NE(std::string::npos, err.find(std::string("script \"") + c.name + "\" not loaded")) << err;
    EXPECT_NE(std::string::npos, err.find("more memory than a script may have")) << err;
    elScriptRef g = ctx->getGlobal(c.global);
    if (c.last == 0.0f) {
      EXPECT_TRUE(g.isNil()) << c.name;
    } else {
      EXPECT_LE(g.toFloat(), c.last) << c.name;
      EXPECT_GT(g.toFloat(), 1.0f) << c.name;
    }
    // The state is still usable after the memory error.
    EXPECT_TRUE(ctx->runChunk("Z = 5", 5, "after"));
    EXPECT_EQ(5.0f, ctx->getGlobal("Z").toFloat());
  }
  // A failure that is not about memory stays quiet.
  files.add("scripts/quiet.luac", "error('x')");
  testing::internal::CaptureStderr();
  make("quiet");
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(scriptAllocTest, BlockBoundWithoutBudget) {
  EXPECT_EQ(nullptr, scriptAlloc(nullptr, nullptr, 0, kScriptBlockLimit + 1));
  void* b = scriptAlloc(nullptr, nullptr, 0, 100);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(nullptr, scriptAlloc(nullptr, b, 100, size_t(1) << 40));  // the old block stays
  EXPECT_EQ(nullptr, scriptAlloc(nullptr, b, 100, 0));
}

TEST_F(scriptTest, LastContextFreesEveryPage) {
  files.add("scripts/t.luac", "T = {} for i = 1, 200 do T[i] = { i, tostring(i) } end");
  {
    elSSP<elScriptContext> a = make("t");
    elSSP<elScriptContext> b = make("t");
    EXPECT_GT(elScriptContext::poolPagesInUse(false), 0u);
    EXPECT_GT(elScriptContext::poolPagesInUse(true), 0u);
    a.reset();
    EXPECT_GT(elScriptContext::poolPagesInUse(false), 0u);
  }
  // The states kept for later contexts hold pages until they are closed.
  EXPECT_GT(elScriptContext::idleStates(), 0);
  EXPECT_GT(elScriptContext::poolPagesInUse(false), 0u);
  elScriptContext::closeIdleStates();
  EXPECT_EQ(0, elScriptContext::idleStates());
  EXPECT_EQ(0u, elScriptContext::poolPagesInUse(false));
  EXPECT_EQ(0u, elScriptContext::poolPagesInUse(true));
}

// ------------------------------------------------------- kept states

// What a script can see of the state it runs in: every global and library
// entry in the order pairs visits them, metatables, and what the library
// functions answer.
constexpr const char* kLookAround =
    "local out = {}\n"
    "for k, v in pairs(_G) do out[#out + 1] = tostring(k) .. ':' .. type(v) end\n"
    "for _, lib in ipairs({ 'math', 'table', 'coroutine' }) do\n"
    "  for k, v in pairs(_G[lib]) do out[#out + 1] = lib .. '.' .. tostring(k) .. ':' .. type(v) end\n"
    "  out[#out + 1] = tostring(getmetatable(_G[lib]))\n"
    "end\n"
    "out[#out + 1] = tostring(getmetatable(_G))\n"
    "out[#out + 1] = tostring(math.floor(2.5)) .. tostring(math.pi) .. tostring(table.getn({ 1, 2 }))\n"
    "out[#out + 1] = tostring(rawget(_G, 'Left')) .. tostring(Undefined)\n"
    "collectgarbage('collect')\n"
    "out[#out + 1] = tostring(Finalized)\n"
    "out[#out + 1] = tostring(getfenv(0) == _G) .. tostring(getfenv(print) == _G)\n"
    "Seen = table.concat(out, ',')\n";

TEST_F(scriptTest, AKeptStateShowsTheNextScriptWhatAFreshStateShows) {
  files.add("scripts/look.luac", kLookAround);
  // What a fresh state shows.
  elScriptContext::closeIdleStates();
  std::string fresh = make("look")->getGlobal("Seen").toString();
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(1, elScriptContext::idleStates());

  // Scripts that leave every kind of trace behind.
  struct {
    const char* name;
    const char* source;
  } messes[] = {
      {"globals", "Left = 1 for i = 1, 500 do _G['G' .. i] = i end Undefined = 'x'"},
      {"libraries", "math.floor = function() return 9 end math.pi = 3 table.getn = nil coroutine.extra = 1\n"
                    "setmetatable(math, { __index = function() return 1 end })"},
      {"metatable", "setmetatable(_G, { __index = function(t, k) return 'meta' end, __newindex = rawset })"},
      {"environment", "setfenv(0, { Left = 2 }) "},
      {"functions", "setfenv(print, { Left = 3 }) pairs = nil print = nil"},
      {"collector", "collectgarbage('stop') collectgarbage('setpause', 1000)"},
      {"coroutine", "Co = coroutine.create(function() Left = 4 coroutine.yield() Left = 5 end) coroutine.resume(Co)"},
      {"failure", "Left = 6 error('stop')"},
      {"finalizer",
       "local p = newproxy(true) getmetatable(p).__gc = function() getfenv(0).Finalized = true end Keep = p"},
  };
  for (const auto& m : messes) {
    files.add("scripts/mess.luac", m.source);
    make("mess");
    EXPECT_GE(elScriptContext::idleStates(), 0) << m.name;
    // The next script runs in the kept state when there is one.
    const int keptBefore = elScriptContext::idleStates();
    elSSP<elScriptContext> next = make("look");
    if (keptBefore > 0) EXPECT_EQ(keptBefore - 1, elScriptContext::idleStates()) << m.name;
    EXPECT_EQ(fresh, next->getGlobal("Seen").toString()) << m.name;
  }
}

TEST_F(scriptTest, StatesAreKeptOnlyWhileNothingOfTheLastScriptCanStillRun) {
  elScriptContext::closeIdleStates();
  files.add("scripts/plain.luac", "A = {} for i = 1, 100 do A[i] = i end");
  make("plain");
  EXPECT_EQ(1, elScriptContext::idleStates());
  // A proxy given a metatable (whose finalizer could run during the next
  // script), alive or not: the state is closed, not kept.
  for (const char* source : {"Keep = newproxy(true)",
                             "local p = newproxy(true) getmetatable(p).__gc = function(q) getfenv(0).Keep = q end",
                             "local p = newproxy(true) Keep = newproxy(p)"}) {
    files.add("scripts/proxy.luac", source);
    make("proxy");
    EXPECT_EQ(0, elScriptContext::idleStates()) << source;
    make("plain");
    EXPECT_EQ(1, elScriptContext::idleStates()) << source;
  }
  // A proxy without a metatable runs nothing: kept.
  files.add("scripts/bare.luac", "Keep = newproxy(false)");
  make("bare");
  EXPECT_EQ(1, elScriptContext::idleStates());
  // A state left holding far more than a fresh one is closed.
  files.add("scripts/big.luac", "S = {} for i = 1, 200000 do S[i] = tostring(i) end");
  make("big");
  EXPECT_EQ(0, elScriptContext::idleStates());
  // At most a few are kept.
  std::vector<elSSP<elScriptContext>> many;
  for (int i = 0; i < 10; ++i) many.push_back(make("plain"));
  many.clear();
  EXPECT_EQ(4, elScriptContext::idleStates());
}

}  // namespace
