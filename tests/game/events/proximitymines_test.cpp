// The proximity-mine table, the ballistic drop and the pool of 50 mines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

extern "C" {
#include <lua.h>
#include <lauxlib.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/events/proximitymines.h"

namespace {

// Runs Lua source in a fresh context and reads the level's table from it.
gaProximityMinesConfig readConfig(const char* source, const char* level) {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("test/none"));
    EXPECT_TRUE(context);
    gaProximityMinesConfig config;
    // When the context could not be created, a default-built config is returned, so the failed
    // expectation above is reported instead of the test dereferencing a null context.
    if (!context) return config;
    lua_State* L = context->state();
    // luaL_dostring returns 0 only when the chunk both compiles and runs, so a typo in a test
    // table fails here rather than surfacing later as missing keys.
    EXPECT_EQ(luaL_dostring(L, source), 0);
    // The lookup gets the level name, an underscore and the entry's targetId, so targetId "t2" is
    // looked up as "y21_event_t2" and resolves to (5, 1, 20).
    config.read(context->getGlobal(level), level, [](const std::string& key, elVec3& out) {
        // Any other key makes the lookup return false, and the reader then leaves that mine out;
        // the test's "nope" entry relies on this.
        if (key == "y21_event_t1") out = elVec3(0.0f, 0.0f, 10.0f);
        else if (key == "y21_event_t2") out = elVec3(5.0f, 1.0f, 20.0f);
        else return false;
        return true;
    });
    return config;
}

TEST(ProximityMinesConfigTest, ReadsTheLevelsTableAndSkipsBadEntries) {
    // Trace for node 3: detach point 0 with t1 stays, detach point 7 is dropped, "nope" has no
    // target and is dropped, and detach point 3 with t2 stays, which leaves two mines; the second
    // list for id 3 and the mine-less id 5 are read as shown below.
    const gaProximityMinesConfig c = readConfig(R"(
        y21_event = {
            minSafeDistanceFromPlayer = 120, minHelicopterSpeed = 10, maxHelicopterSpeed = 30,
            lastNodeId = 12.7, propVfxName = "proxmine_a", hoverAtLastNode = true,
            nodes = {
                { id = 3, mines = { { detach_point = 0, targetId = "t1" },
                                    { detach_point = 7, targetId = "t1" },
                                    { detach_point = 2, targetId = "nope" },
                                    { detach_point = 3, targetId = "t2" } } },
                { id = 3, mines = { { detach_point = 1, targetId = "t2" } } },
                { id = 5 },
            },
        })",
                                                "y21_event");
    EXPECT_FLOAT_EQ(c.minSafeDistance, 120.0f);
    EXPECT_FLOAT_EQ(c.maxHelicopterSpeed, 30.0f);
    // The fractional id 12.7 is truncated to 12, not rounded.
    EXPECT_EQ(c.lastNodeId, 12);
    EXPECT_EQ(c.propVfxName, "proxmine_a");
    EXPECT_TRUE(c.hoverAtLastNode);
    ASSERT_EQ(c.nodes.count(3), 1u);
    // A repeated node id does not overwrite the first list read for it.
    const auto& mines = c.nodes.at(3);  // the first list of id 3 stays
    ASSERT_EQ(mines.size(), 2u);
    EXPECT_EQ(mines[0].detachPoint, 0);
    EXPECT_EQ(mines[1].detachPoint, 3);
    EXPECT_FLOAT_EQ(mines[1].target.z, 20.0f);
    EXPECT_TRUE(c.nodes.at(5).empty());
}

TEST(ProximityMinesConfigTest, MissingKeysReadAsDefaults) {
    // A nodes value that is not a table gives no nodes, and every other missing key falls back to
    // zero, empty or false.
    const gaProximityMinesConfig c = readConfig("y21_event = { nodes = 5 }", "y21_event");
    EXPECT_EQ(c.minSafeDistance, 0.0f);
    EXPECT_EQ(c.lastNodeId, 0);
    EXPECT_TRUE(c.propVfxName.empty());
    EXPECT_FALSE(c.hoverAtLastNode);
    EXPECT_TRUE(c.nodes.empty());
    // A level whose global table is absent reads like an empty table.
    const gaProximityMinesConfig none = readConfig("other = {}", "y21_event");
    EXPECT_TRUE(none.nodes.empty());
}

TEST(ProximityMinesConfigTest, IntegersSaturate) {
    // NaN maps to 0, values beyond int32 clamp to its limits, and in-range values truncate toward
    // zero, so -3.9 gives -3 and 7.9 gives 7.
    EXPECT_EQ(gaScriptInteger(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(gaScriptInteger(1e20f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(gaScriptInteger(-1e20f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(gaScriptInteger(std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(gaScriptInteger(-3.9f), -3);
    EXPECT_EQ(gaScriptInteger(7.9f), 7);
}

TEST(MineDropTest, DropFrom14Point7AboveLandsOnTheTargetAfterRootTwoSeconds) {
    const elVec3 start(0.0f, 14.7f, 0.0f), target(3.0f, 0.0f, 4.0f);
    elVec3 v;
    ASSERT_TRUE(gaMineDropVelocity(start, target, v));
    // The target lies 3 and 4 units away horizontally, a distance of 5; covering it in sqrt(2) s
    // needs 5 / 1.414, about 3.54 units per second.
    EXPECT_NEAR(v.length(), 5.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_EQ(v.y, 0.0f);
    gaProximityMineDrop mine;
    elMatrix43 at;
    at.row[3] = start;
    mine.drop(v, at);
    const float dt = 1.0f / 120.0f;
    // The 5 s cap stops the loop if the mine never lands; ground counts as reached once the mine
    // is at or below height 0, at the point straight below it.
    while (mine.state == gaProximityMineDrop::kFalling && mine.fallTime < 5.0f) {
        const elVec3 p = mine.transform.row[3];
        mine.fall(dt, p.y <= 0.0f, elVec3(p.x, 0.0f, p.z));
    }
    EXPECT_EQ(mine.state, gaProximityMineDrop::kOnGround);
    // The 0.02 s tolerance allows for landing being detected a step or two late at 1/120 s steps.
    EXPECT_NEAR(mine.fallTime, std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(mine.transform.row[3].x, 3.0f, 0.05f);
    EXPECT_NEAR(mine.transform.row[3].z, 4.0f, 0.05f);
}

TEST(MineDropTest, DetachPointNotAboveItsTargetIsSkipped) {
    elVec3 v;
    // A start level with the target, or below it, has no downward fall to solve, so the call
    // returns false.
    EXPECT_FALSE(gaMineDropVelocity(elVec3(0.0f, 1.0f, 0.0f), elVec3(0.0f, 1.0f, 5.0f), v));
    EXPECT_FALSE(gaMineDropVelocity(elVec3(0.0f, 0.0f, 0.0f), elVec3(0.0f, 1.0f, 5.0f), v));
}

TEST(MineDropTest, TheFiftyFirstDropFindsNoMine) {
    gaProximityMinePool pool;
    // Each dropped mine leaves the idle state, so after kSize drops no mine is left to take until
    // resetAll returns all of them to idle.
    for (size_t i = 0; i < gaProximityMinePool::kSize; ++i) {
        gaProximityMineDrop* mine = pool.takeIdle();
        ASSERT_NE(mine, nullptr);
        mine->drop(elVec3(), elMatrix43());
    }
    EXPECT_EQ(pool.takeIdle(), nullptr);
    pool.resetAll();
    EXPECT_NE(pool.takeIdle(), nullptr);
}

}  // namespace

namespace {

// A mine's level side that records what the mine asks of it; the ground lies at
// height 0 and the prop explodes when told.
class RecordingMineLink : public gaProximityMineLink {
public:
    // Each counter records how many times the mine made that call on its link.
    int32_t shownFalling = 0, probes = 0, lands = 0, goneOffs = 0, rests = 0;
    elVec3 landedAt;
    bool explosionRuns = false;
    void showFalling(bool shown, const elMatrix43&) override { shownFalling += shown ? 1 : 0; }
    bool probeGround(const elVec3& from, const elVec3& to, elVec3& hit) override {
        ++probes;
        // Only a probe segment that ends at or below height 0 hits, and the hit is placed straight
        // below the segment's start.
        if (!(to.y <= 0.0f)) return false;
        hit = elVec3(from.x, 0.0f, from.z);
        return true;
    }
    void land(const elMatrix43& at) override {
        ++lands;
        landedAt = at.row[3];
    }
    bool exploding() override { return explosionRuns; }
    void goneOff() override { ++goneOffs; }
    void rest() override { ++rests; }
};

}  // namespace

TEST(MineDropTest, AFallingMineLandsOnTheProbeOfTheFrameBeforeAndHandsOverToItsProp) {
    auto link = std::make_shared<RecordingMineLink>();
    gaProximityMineDrop mine;
    mine.link = link;
    elMatrix43 at;
    at.row[3] = elVec3(0.0f, 14.7f, 0.0f);
    // At 5 units per second for about sqrt(2) s, the landing z comes to about 7.07.
    mine.drop(elVec3(0.0f, 0.0f, 5.0f), at);
    EXPECT_EQ(1, link->rests) << "a drop starts from idle";
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    while (mine.state == gaProximityMineDrop::kFalling && frames < 600) {
        mine.update(dt);
        ++frames;
    }
    ASSERT_EQ(gaProximityMineDrop::kOnGround, mine.state);
    EXPECT_EQ(1, link->lands);
    EXPECT_FLOAT_EQ(0.0f, link->landedAt.y);
    EXPECT_NEAR(7.07f, link->landedAt.z, 0.3f) << "about sqrt(2) s at 5 units per second";
    // The frame that lands uses the hit probed on the frame before it, so that frame does not
    // probe again.
    EXPECT_EQ(frames - 1, link->probes) << "each falling frame probes once; the next one lands on it";
    // Armed until its prop explodes; then gone off, and tidied 5 s after the explosion ends.
    mine.update(dt);
    EXPECT_EQ(gaProximityMineDrop::kOnGround, mine.state);
    link->explosionRuns = true;
    mine.update(dt);
    EXPECT_EQ(gaProximityMineDrop::kGoneOff, mine.state);
    EXPECT_EQ(1, link->goneOffs);
    // 600 frames are 10 s, twice the tidy delay, yet nothing is tidied while the explosion still
    // runs.
    for (int i = 0; i < 600; ++i) mine.update(dt);
    EXPECT_EQ(1, link->rests) << "nothing is tidied while the explosion runs";
    link->explosionRuns = false;
    // 310 frames are about 5.17 s, just past the 5 s delay that counts from the end of the
    // explosion.
    for (int i = 0; i < 310; ++i) mine.update(dt);
    EXPECT_EQ(2, link->rests) << "tidied 5 s after the explosion";
    EXPECT_EQ(gaProximityMineDrop::kGoneOff, mine.state) << "a mine that went off stays used until the restart";
    // Only reset brings a mine that went off back to idle.
    mine.reset(true);
    EXPECT_EQ(gaProximityMineDrop::kIdle, mine.state);
}

TEST(MineDropTest, AMineNeverDrivenNearIsTidiedAfterItsArmedTime) {
    auto link = std::make_shared<RecordingMineLink>();
    gaProximityMineDrop mine;
    mine.link = link;
    mine.state = gaProximityMineDrop::kOnGround;
    // One second short of the armed timeout, nothing is tidied yet; the next 2 s step crosses the
    // timeout by 1 s.
    mine.update(kMineArmedTimeout - 1.0f);
    EXPECT_EQ(0, link->rests);
    mine.update(2.0f);
    EXPECT_EQ(1, link->rests);
    EXPECT_EQ(gaProximityMineDrop::kOnGround, mine.state) << "tidied without its state";
}
