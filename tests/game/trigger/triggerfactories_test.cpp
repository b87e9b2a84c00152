// Entity factories: pool sizing, property reading and refusals.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// Tests the trigger entity factories from makeTriggerFactories: pool preparation, prefix matching
// of property keys, refusal of entities with missing or bad keys, gate link text, and respawn
// nodes and ramp jumps. The fixture creates the trigger manager, the gate manager and the respawn
// list, and create looks up a factory by type and calls it with the fixture's transform and the
// given properties. A result of 0 means the entity was made, and 1 means it was refused.
gaTriggerEntityFactory* find(std::vector<gaTriggerFactoryEntry>& all, const char* type) {
    for (auto& e : all)
        if (std::string(e.type) == type) return e.factory.get();
    return nullptr;
}

class Factories : public ::testing::Test {
protected:
    void SetUp() override {
        gaTriggerManager::create();
        gaGateManager::create();
        gaRespawnPointList::create();
        factories = makeTriggerFactories();
    }
    void TearDown() override {
        gaTriggerManager::destroy();
        gaGateManager::destroy();
        gaRespawnPointList::destroy();
    }
    int create(const char* type, const char* name, const gaTriggerPropertyList& props) {
        return find(factories, type)->create(type, name, &at, &props);
    }
    TriggerRaceDouble race;
    std::vector<gaTriggerFactoryEntry> factories;
    elMatrix43 at;
};

TEST_F(Factories, PreparingAPoolMakesOneChunkOnce) {
    elBlockPool& pool = elPoolTable::pool(elPoolId::gaTriggerRampJump);
    // The pool is expected to start with no chunk. prepare(0) allocates nothing, prepare(3) makes
    // one chunk of three blocks, and a later prepare(9) leaves it at three.
    ASSERT_FALSE(pool.hasChunk());
    auto* f = find(factories, "RampJumpTrigger");
    f->prepare(0);
    EXPECT_FALSE(pool.hasChunk());
    f->prepare(3);
    EXPECT_TRUE(pool.hasChunk());
    EXPECT_EQ(pool.blockCount, 3u);
    f->prepare(9);
    EXPECT_EQ(pool.blockCount, 3u);
}

TEST_F(Factories, KeysMatchByPrefix) {
    gaTriggerPropertyList props;
    // Both property names start with "Type", and the reader returns 4 from "TypeX", the first one
    // added. So a key matches the first property whose name begins with it, and "Typo" matches
    // neither and gets the default.
    props.add("TypeX", 4.0f).add("Type", 7.0f);
    gaTriggerPropertyReader r(&props, "T", "e");
    EXPECT_EQ(r.getFloat("Type", 0.0f), 4.0f);
    EXPECT_EQ(r.getFloat("Typo", -1.0f), -1.0f);
}

TEST_F(Factories, BadOrMissingKeysRefuseTheEntityWithOneDiagnostic) {
    struct Case {
        const char* type;
        gaTriggerPropertyList props;
        const char* key;
    };
    const float nan = std::nanf("");
    // Each case leaves out one required key or gives a gate ID that is NaN, huge or infinite. Each
    // must be refused with exactly one diagnostic that names the type, the entity and the key.
    Case cases[] = {
        {"Gate", gaTriggerPropertyList().add("StartActive", 1.0f).add("Links", "1"), "ID"},
        {"Gate", gaTriggerPropertyList().add("ID", nan).add("StartActive", 1.0f).add("Links", "1"), "ID"},
        {"Gate", gaTriggerPropertyList().add("ID", 1e30f).add("StartActive", 1.0f).add("Links", "1"), "ID"},
        {"Gate", gaTriggerPropertyList().add("ID", INFINITY).add("StartActive", 1.0f).add("Links", "1"), "ID"},
        {"Gate", gaTriggerPropertyList().add("ID", 1.0f).add("Links", "1"), "StartActive"},
        {"Gate", gaTriggerPropertyList().add("ID", 1.0f).add("StartActive", 0.0f), "Links"},
        {"FinishLine", gaTriggerPropertyList(), "Style"},
        {"CullingCuboid", gaTriggerPropertyList(), "Links"},
        {"ModelLoader", gaTriggerPropertyList(), "ResourcePath"},
    };
    for (Case& c : cases) {
        const uint32_t before = gaTriggerDiagnostics::count;
        EXPECT_EQ(create(c.type, "entity7", c.props), 1) << c.type << " " << c.key;
        EXPECT_EQ(gaTriggerDiagnostics::count, before + 1);
        EXPECT_NE(gaTriggerDiagnostics::last.find(c.type), std::string::npos);
        EXPECT_NE(gaTriggerDiagnostics::last.find("entity7"), std::string::npos);
        EXPECT_NE(gaTriggerDiagnostics::last.find(c.key), std::string::npos) << gaTriggerDiagnostics::last;
    }
    // No refused entity may end up in any manager list.
    EXPECT_TRUE(gaTriggerManager::instance()->general.empty());
    EXPECT_TRUE(gaTriggerManager::instance()->cullingVolumes.empty());
    EXPECT_TRUE(gaGateManager::instance()->gates.empty());
}

TEST_F(Factories, GateLinksText) {
    struct Case {
        const char* links;
        std::vector<int32_t> ids;
    };
    // Empty pieces are skipped, and a leading space and a minus sign are accepted. "x" reads as 0,
    // and "7y" reads as 7.
    const Case cases[] = {{"1,2", {1, 2}}, {"1,,2", {1, 2}}, {"", {}}, {" -3,x,7y", {-3, 0, 7}}};
    for (const Case& c : cases) {
        ASSERT_EQ(create("Gate", "g", gaTriggerPropertyList().add("ID", 5.9f).add("StartActive", 1.0f).add("Links", c.links)), 0);
        gaTriggerGate* g = gaGateManager::instance()->gates.back();
        EXPECT_EQ(g->linkIds, c.ids) << c.links;
        // ID 5.9 is stored as 5, truncated.
        EXPECT_EQ(g->gateId, 5);
    }
}

TEST_F(Factories, RespawnNodesAndRampJumps) {
    // Without a transform or a property list, the respawn node is refused.
    EXPECT_EQ(find(factories, "RespawnNode")->create("RespawnNode", "r", nullptr, nullptr), 1);
    at.row[3] = elVec3(1, 2, 3);
    EXPECT_EQ(create("RespawnNode", "r", gaTriggerPropertyList()), 0);
    ASSERT_EQ(gaRespawnPointList::instance()->points.size(), 1u);
    EXPECT_EQ(gaRespawnPointList::instance()->points[0].position, elVec3(1, 2, 3));
    EXPECT_EQ(create("RampJumpTrigger", "ramp", gaTriggerPropertyList()), 0);
    // The made ramp jump trigger is expected to carry flags 0x13.
    EXPECT_EQ(gaTriggerManager::instance()->general.back()->flags, 0x13);
}

}  // namespace
