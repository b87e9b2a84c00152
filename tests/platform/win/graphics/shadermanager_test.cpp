// The shader manager's tables and the material shader choice, without a
// device: the tables are filled from the class constructors alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"

namespace {

// Fixture giving each test a fresh manager with its tables already built, so spies filed or tables
// selected in one test never carry over to the next.
class ShaderManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // rd is a member, so it is constructed before SetUp runs and outlives the manager, which is
    // deleted in TearDown.
    manager = new wsShaderManager(rd);
    // Lookups through tableShader and getShader rely on this having run; the tests below only read
    // tables after it.
    manager->buildTables();
  }
  void TearDown() override { delete manager; }
  // Folds a null slot and a null name into an empty string, so EXPECT_EQ never builds a
  // std::string from a null pointer.
  std::string nameOf(int32_t table, int32_t kind) const {
    wsShader* s = manager->tableShader(table, kind);
    return s && s->name() ? s->name() : "";
  }
  // Builds one material from the given name, type, texture presence and model, then returns
  // chooseMaterialShader's answer; callers mask off kMark when they only compare the kind.
  uint32_t choose(uint32_t flags, uint32_t type, const char* name, bool t0, bool t1, bool t2, const void* model = nullptr) {
    wsShaderMaterial m;
    // The full strlen length is passed; any cutting of long names happens inside setName, as the
    // test at the end shows (63 characters kept).
    m.setName(name, std::strlen(name));
    m.type = type;
    m.hasTexture[0] = t0;
    m.hasTexture[1] = t1;
    m.hasTexture[2] = t2;
    m.model = model;
    return chooseMaterialShader(flags, *manager, m);
  }
  wsRenderDevice rd;
  wsShaderManager* manager = nullptr;
};

// Vertex-format flag bits handed to chooseMaterialShader; cases combine them with |, for example
// kUV | kTangents | kSkinned.
constexpr uint32_t kUV = 0x2000, kUV2 = 0x4000, kColours = 0x80000, kTangents = 0x200000, kSkinned = 0x2000000;
// Top bit of the choice, set when the chosen shader reports needsModelPreparation; for example
// type 22 yields 119 | kMark.
constexpr uint32_t kMark = 0x80000000u;

// Spy that counts the manager's broadcasts.
struct Spy : wsShader {
  // resetResult decides what onDeviceReset returns, so a test can make one filed shader fail the
  // manager's reset.
  Spy(wsShaderManager& m, bool resetResult = true) : wsShader(m, -1), resetResult(resetResult) {}
  const char* name() const override { return "Spy"; }
  void begin(wsRenderView&) override {}
  void onLevelBegin() override { ++levelBegins; }
  void onLevelEnd() override { ++levelEnds; }
  void prepareForModel(const void*) override { ++prepared; }
  // The count is taken before returning, so a failing spy still records that it was reached (the
  // reset test expects 1).
  bool onDeviceReset() override {
    ++resets;
    return resetResult;
  }
  bool resetResult;
  int levelBegins = 0, levelEnds = 0, resets = 0, prepared = 0;
};

}  // namespace

// For types 1 to 89 the choice depends only on type and kSkinned: row = type, column 0 without
// kSkinned, column 1 with it. For example, type 1 gives 30 or 37 skinned, and type 12 gives 45 or
// 29; row 0 is never read.
TEST_F(ShaderManagerTest, TypeTableGivesEveryKindWithItsSkinnedColumn) {
  const int expected[90][2] = {
      {0, 0},     {30, 37},   {64, 64},   {50, 50},   {44, 44},   {43, 43},   {35, 38},   {193, 193}, {169, 169}, {172, 172},
      {27, 28},   {59, 61},   {45, 29},   {67, 67},   {60, 62},   {133, 133}, {91, 91},   {192, 192}, {52, 52},   {51, 51},
      {49, 49},   {48, 48},   {119, 120}, {111, 111}, {112, 112}, {53, 53},   {189, 189}, {191, 191}, {194, 194}, {196, 196},
      {199, 199}, {47, 47},   {200, 200}, {174, 174}, {173, 173}, {202, 202}, {204, 204}, {54, 54},   {70, 70},   {34, 34},
      {175, 175}, {92, 93},   {94, 95},   {185, 185}, {115, 115}, {116, 116}, {96, 97},   {206, 206}, {71, 71},   {98, 99},
      {46, 46},   {113, 113}, {114, 114}, {203, 203}, {205, 205}, {117, 117}, {118, 118}, {121, 121}, {56, 56},   {57, 57},
      {198, 198}, {68, 68},   {69, 69},   {41, 42},   {39, 40},   {187, 187}, {182, 182}, {55, 55},   {36, 36},   {186, 186},
      {177, 177}, {33, 33},   {188, 188}, {183, 183}, {170, 170}, {178, 178}, {190, 190}, {184, 184}, {171, 171}, {197, 197},
      {201, 201}, {195, 195}, {179, 179}, {180, 180}, {181, 181}, {176, 176}, {65, 65},   {31, 31},   {32, 32},   {66, 66},
  };
  // Starts at 1 because type 0 means choosing by name and flags, tested separately below.
  for (uint32_t type = 1; type <= 89; ++type) {
    // Every texture is present and the name is fixed, so only the type and the kSkinned bit change
    // the answer.
    EXPECT_EQ(choose(0, type, "anything", true, true, true) & ~kMark, uint32_t(expected[type][0])) << "type " << type;
    EXPECT_EQ(choose(kSkinned, type, "anything", true, true, true) & ~kMark, uint32_t(expected[type][1])) << "skinned type " << type;
  }
}

// getShader gives nullptr for kind 0, 226, 122–132 and 134–167, and for anything at 264 or above
// or below zero.
TEST_F(ShaderManagerTest, NullKindsAndOutOfRangeKinds) {
  std::vector<int32_t> nulls = {0, 226, 264, 1000, -1};
  for (int32_t k = 122; k <= 132; ++k) nulls.push_back(k);
  for (int32_t k = 134; k <= 167; ++k) nulls.push_back(k);
  for (int32_t k : nulls) EXPECT_EQ(manager->getShader(k), nullptr) << k;
  // Every other kind from 1 to 263 must have a shader; this loop is the converse of the null list
  // above.
  for (int32_t k = 1; k < 264; ++k) {
    const bool isNull = k == 226 || (k >= 122 && k <= 132) || (k >= 134 && k <= 167);
    if (!isNull) EXPECT_NE(manager->getShader(k), nullptr) << k;
  }
}

TEST_F(ShaderManagerTest, NamesAndPairs) {
  const std::pair<int32_t, const char*> cases[] = {
      {10, "ShaderBasic3dLit"}, {29, "NormalMapLitSkinned"}, {133, "Sky"},          {263, "Basic2d"},   {3, "Basic2d"},
      {4, "Basic2dAdditive"},   {7, "DrawPrim"},            {14, "DepthWrite"},     {24, "DepthNormalMap5Write"},
      {44, "ShaderBasic3dDualTexturedPrelit1UV"},          {57, "NormalMapPrelitMaskShadow"}, {71, "SpecularMapPrelitShadowFake"},
      {72, "Debug"},            {78, "ShadowGen"},          {79, "Invalid"},        {81, "Invalid"},    {82, "ShadowGenAlpha"},
      {83, "ShadowDraw"},       {84, "Invalid"},            {86, "ShadowDrawStencil"}, {89, "ShadowDrawAmbient"}, {90, "Decal"},
      {91, "CarLivery"},        {99, "CarMetalNormalSkinned"}, {223, "CarPaintDamageSkinned"}, {107, "ParticleGlass"},
      {188, "BlendR2"},         {206, "PrelitCubeMaskSpecularShadowFake"}, {210, "ShaderBasicMakeZAlphaTest"},
      {225, "NormalDiffuseWriteDecal"}, {227, "FXAA"},     {228, "PostFX"},        {12, "RearView"},   {168, "Shiny"}, {169, "Sea"},
  };
  // All names are read from table 0; several kinds share a name, such as 3 and 263 (Basic2d) or
  // 79, 81 and 84 (Invalid).
  for (const auto& [kind, name] : cases) EXPECT_EQ(nameOf(0, kind), name) << kind;
  EXPECT_EQ(manager->getShader(263)->pairIndex(), 47);
  // Kinds 25 and 26 hold shaders whose name is null, so name() is compared directly; nameOf would
  // hide this as "".
  EXPECT_EQ(manager->getShader(25)->name(), nullptr);
  EXPECT_EQ(manager->getShader(26)->name(), nullptr);
  // The post passes in kind order, pairs 15 and 16 swapped.
  EXPECT_EQ(manager->getShader(231)->pairIndex(), 16);
  EXPECT_EQ(manager->getShader(232)->pairIndex(), 15);
  // Kinds 255 and 262 likewise map to pairs 45 and 44 rather than following kind order.
  EXPECT_EQ(manager->getShader(255)->pairIndex(), 45);
  EXPECT_EQ(manager->getShader(262)->pairIndex(), 44);
}

TEST_F(ShaderManagerTest, SortPrioritiesAndFlags) {
  // Sky sorts at 255, sea at 200, kind 170 at 128, CarLivery at 64 and the basic lit shader at 0.
  EXPECT_EQ(manager->getShader(133)->sortPriority(), 255);
  EXPECT_EQ(manager->getShader(10)->sortPriority(), 0);
  EXPECT_EQ(manager->getShader(91)->sortPriority(), 64);
  EXPECT_EQ(manager->getShader(170)->sortPriority(), 128);
  EXPECT_EQ(manager->getShader(169)->sortPriority(), 200);
  EXPECT_TRUE(manager->getShader(170)->needsZWriteItem());
  EXPECT_FALSE(manager->getShader(45)->needsZWriteItem());
}

// Table 4 maps every kind to table 0's DepthWrite except 16, 19 and the skinned kinds. Table 5
// sends skinned kinds to the nameless kind 26 and kind 10 to the nameless kind 25, and table 3
// reuses table 0 shaders for 94 and 98.
TEST_F(ShaderManagerTest, VariantTables) {
  const std::vector<int32_t> skinned = {28, 29, 37, 38, 61, 62, 93, 95, 97, 99};
  wsShader* depthWrite = manager->tableShader(0, 14);
  // Includes kind 0, which therefore also maps to DepthWrite in table 4.
  for (int32_t k = 0; k < 264; ++k) {
    const bool exception = k == 16 || k == 19 || std::find(skinned.begin(), skinned.end(), k) != skinned.end();
    if (!exception) EXPECT_EQ(manager->tableShader(4, k), depthWrite) << k;
  }
  EXPECT_EQ(nameOf(4, 16), "DepthWriteAlphaTest");
  for (int32_t k : skinned) {
    EXPECT_EQ(nameOf(4, k), "DepthWriteSkinned") << k;
    EXPECT_EQ(nameOf(2, k), "DepthNormalSkinnedWrite") << k;
    EXPECT_EQ(manager->tableShader(5, k), manager->tableShader(0, 26)) << k;
  }
  EXPECT_EQ(manager->tableShader(5, 10), manager->tableShader(0, 25));
  EXPECT_EQ(nameOf(2, 0), "DepthNormalWrite");
  EXPECT_EQ(nameOf(2, 53), "DepthNormalMap3Write");
  EXPECT_EQ(nameOf(2, 186), "DepthNormalMap2Write");
  EXPECT_EQ(manager->tableShader(3, 94), manager->tableShader(0, 222));
  EXPECT_EQ(manager->tableShader(3, 98), manager->tableShader(0, 221));
  EXPECT_EQ(nameOf(3, 185), "NormalDiffuseWriteBlend2NNSS");
  EXPECT_EQ(nameOf(3, 52), "NormalDiffuseWriteDecal");
  EXPECT_EQ(nameOf(3, 10), "NormalDiffuseWriteX0");
  EXPECT_EQ(nameOf(3, 99), "NormalDiffuseWriteSkinned10");
  EXPECT_EQ(nameOf(3, 19), "DepthNormalSkinnedWrite");
  // Selecting a table switches what getShader answers.
  manager->selectTable(4);
  // After selectTable(4), getShader reads table 4, so kind 10 now answers DepthWrite.
  EXPECT_EQ(manager->getShader(10), depthWrite);
  EXPECT_EQ(manager->currentTableNumber(), 4);
  manager->selectTable(1);  // there is no table 1
  // Selecting a table that does not exist is ignored and the current table number stays 4.
  EXPECT_EQ(manager->currentTableNumber(), 4);
}

// Type 0 makes the choice go by name and vertex flags. Name matching ignores case ("SEA" gives
// 169), and ADD counts only at the front: "ADD_roof_FB10" gives 35 but "roof_ADD_FB10" gives 30.
// Texture presence also matters: crate_FB10 with kColours gives 44 with two textures and 11 with
// none.
TEST_F(ShaderManagerTest, MaterialChoiceByName) {
  struct Case {
    uint32_t flags;
    const char* name;
    bool t0, t1, t2;
    uint32_t kind;
  };
  const Case cases[] = {
      {0, "GlassBlack_FB10", false, false, false, 106},
      {0, "glass", false, false, false, 105},
      {0, "lightglass", false, false, false, 74},  // kept: a debug shader
      {0, "RLIGHT", false, false, false, 112},
      {0, "my_shiny_thing", false, false, false, 168},
      {0, "SEA", false, false, false, 169},
      {kColours, "ADD_roof_FB10", true, false, false, 35},
      {kColours, "roof_ADD_FB10", true, false, false, 30},
      {0, "sign_FB01", false, true, false, 45},
      {kSkinned, "sign_FB01", false, true, false, 29},
      {kUV, "sign_FB01", true, false, false, 27},
      {kColours | kUV, "crate_FB10", true, false, false, 30},
      {kUV, "crate_FB10", true, false, false, 27},
      {kColours, "crate_FB10", true, true, false, 44},
      {kColours | kUV2, "crate_FB10", true, true, false, 43},
      {kColours, "crate_FB10", false, false, false, 11},
      {kColours, "crate_FB", true, false, false, 30},   // "_FB" without two digits: no suffix
      {kColours, "crate_FB1", false, false, false, 11},
      {kUV | kUV2, "unknown", false, false, false, 72},  // kept: magenta for unfinished two-UV materials
      {kUV | kUV2, "unknown", true, true, false, 43},
      {0, "unknown", false, false, false, 10},
      {kUV | kTangents | kSkinned, "n", false, true, false, 29},
      {kUV | kTangents, "n", false, false, true, 45},
      {kSkinned, "n", false, false, false, 28},
      {kUV, "n", true, false, false, 27},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose(c.flags, 0, c.name, c.t0, c.t1, c.t2) & ~kMark, c.kind) << c.name << " flags " << std::hex << c.flags;
  int model = 0;
  // Passing a model turns the two-UV "unknown" case from 72 into 43, the same result as having the
  // first two textures.
  EXPECT_EQ(choose(kUV | kUV2, 0, "unknown", false, false, false, &model), 43u);
  // Types 90 and above go by name too.
  EXPECT_EQ(choose(0, 255, "GlassBlack", false, false, false), 106u);
}

// setName copies at most the given length, keeps at most 63 characters and always terminates the
// result.
TEST_F(ShaderManagerTest, NamesAreCutAndNeverReadPastTheirEnd) {
  std::string longName(200, 'x');
  longName += "_FB10";
  // 200 'x' plus "_FB10" is cut to 63 'x', so the suffix is lost and the result is 30, as for a
  // name with no suffix.
  EXPECT_EQ(choose(kColours, 0, longName.c_str(), true, false, false), 30u);  // 63 characters kept: the suffix is gone
  wsShaderMaterial m;
  m.setName(longName.c_str(), longName.size());
  EXPECT_EQ(std::strlen(m.name), 63u);
  const char unterminated[4] = {'s', 'e', 'a', 'X'};
  // The length is 3, so the trailing 'X' is never read and the name becomes "sea".
  m.setName(unterminated, 3);
  EXPECT_STREQ(m.name, "sea");
}

TEST_F(ShaderManagerTest, Bit31MarksShadersThatWantTheModel) {
  std::vector<int32_t> marked = {107, 168, 169, 36};
  for (int32_t k = 119; k <= 121; ++k) marked.push_back(k);
  for (int32_t k = 191; k <= 195; ++k) marked.push_back(k);
  for (int32_t k = 200; k <= 206; ++k) marked.push_back(k);
  for (int32_t k = 91; k <= 99; ++k) marked.push_back(k);
  for (int32_t k = 219; k <= 223; ++k) marked.push_back(k);
  // Null slots are skipped; every other kind must report needsModelPreparation exactly when it is
  // in the marked list.
  for (int32_t k = 1; k < 264; ++k) {
    wsShader* s = manager->getShader(k);
    if (!s) continue;
    const bool expected = std::find(marked.begin(), marked.end(), k) != marked.end();
    EXPECT_EQ(s->needsModelPreparation(), expected) << k;
  }
  // Through the choice: type 64 (kind 39) is not marked, type 22 (kind 119) is; car glass is not.
  EXPECT_EQ(choose(0, 22, "x", true, false, false), 119u | kMark);
  EXPECT_EQ(choose(0, 0, "glassblack", true, false, false), 106u);
  EXPECT_EQ(choose(0, 64, "x", true, false, false), 39u);
}

TEST_F(ShaderManagerTest, ChoiceClassifiesTheMaterial) {
  // The choice also writes the material's drawClass; both kinds tested here get draw class 3.
  wsShaderMaterial m;
  m.type = 44;  // kind 115: wheel blur, draw class 3
  chooseMaterialShader(0, *manager, m);
  EXPECT_EQ(m.drawClass, 3);
  wsShaderMaterial additive;
  additive.type = 6;  // kind 35: additive basic 3D
  chooseMaterialShader(0, *manager, additive);
  EXPECT_EQ(additive.drawClass, 3);
}

// The same spy is filed in three slots across tables 0, 2 and 3, and each broadcast reaches it
// once per slot, giving 3. Slot 226 of table 0 is otherwise null.
TEST_F(ShaderManagerTest, LevelEventsReachEveryEntry) {
  Spy* spy = new Spy(*manager);
  manager->fileShader(0, 226, spy);
  manager->fileShader(2, 5, spy);
  manager->fileShader(3, 6, spy);
  manager->beginLevel();
  EXPECT_EQ(spy->levelBegins, 3);
  manager->endLevel();
  EXPECT_EQ(spy->levelEnds, 3);
}

// Kind 0 is skipped in all five tables, so the spy filed there is never reset. Reset goes kind by
// kind: 122 fails, onReset returns false and 123 is never reached.
TEST_F(ShaderManagerTest, ResetSkipsKindZeroAndStopsAtAFailure) {
  Spy* zero = new Spy(*manager);
  manager->fileShader(0, 0, zero);
  manager->fileShader(2, 0, zero);
  manager->fileShader(3, 0, zero);
  manager->fileShader(4, 0, zero);
  manager->fileShader(5, 0, zero);
  // Returns true here, so every shader filed by buildTables reset successfully.
  EXPECT_TRUE(manager->onReset());
  EXPECT_EQ(zero->resets, 0);
  Spy* failing = new Spy(*manager, false);
  Spy* later = new Spy(*manager);
  manager->fileShader(0, 122, failing);
  manager->fileShader(0, 123, later);
  EXPECT_FALSE(manager->onReset());
  EXPECT_EQ(failing->resets, 1);
  EXPECT_EQ(later->resets, 0);
}

// prepareForModel calls the given kind in each table where it is filed, so the spy in tables 0 and
// 4 counts 2.
TEST_F(ShaderManagerTest, PrepareForModelReachesTheKindInEveryTable) {
  Spy* a = new Spy(*manager);
  manager->fileShader(0, 122, a);
  manager->fileShader(4, 122, a);
  int model = 0;
  manager->prepareForModel(122, &model);
  EXPECT_EQ(a->prepared, 2);
  // Kinds 264 and -1 fall outside the tables and are ignored, so the count stays 2.
  manager->prepareForModel(264, &model);
  manager->prepareForModel(-1, &model);
  EXPECT_EQ(a->prepared, 2);
}
