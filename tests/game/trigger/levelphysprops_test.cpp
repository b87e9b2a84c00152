// The drag strip's physics piece and trigger-driven props, made from its scene
// file by the real loader with the prop table installed as at start-up: every
// prop of a trigger kind gets its prop trigger, a local car's touch knocks the
// prop, and the race reset and update reach the physics piece.
#include <string>

#include <gtest/gtest.h>

#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/stripfixture.h"
#include "game/flow/loaders/triggerhub.h"
#include "game/props/propbase.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/race/racemanager.h"
#include "game/trigger/hub/interactzone.h"
#include "game/trigger/kinds/propkinds.h"
#include "game/trigger/phys/physprop.h"
#include "game/trigger/phys/physpropmanager.h"
#include "game/trigger/triggermanager.h"

namespace {

std::string sourceText(const char* rel) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StripPieces : public StripLevelTest {
protected:
    void SetUp() override {
        StripLevelTest::SetUp();
        world.files.add("scripts/config/props.luac", sourceText("data/config/props.lua"));
        gaInstallPropWiring();
    }
};

gaTriggerProp* propTriggerOf(const gaTriggerManager& m, const char* name) {
    for (gaTriggerBase* t : m.general)
        if (auto* p = dynamic_cast<gaTriggerProp*>(t))
            if (p->getName() == name) return p;
    return nullptr;
}

TEST_F(StripPieces, TriggerDrivenPropsGetTheirTriggersAndTheRaceRunsThePiece) {
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaTriggerManager* m = gaTriggerManager::instance();
    ASSERT_NE(m, nullptr);
    for (const char* name : {"side_sign_vanish", "side_sign_topple", "side_stack_apart"}) {
        gaTriggerProp* t = propTriggerOf(*m, name);
        ASSERT_NE(t, nullptr) << name;
        ASSERT_NE(t->prop, nullptr) << name;
        EXPECT_NE(t->prop->config->type, 0) << name;
    }

    // A local car's touch knocks the prop once and the trigger rests until the race begins again.
    gaTriggerProp* sign = propTriggerOf(*m, "side_sign_topple");
    sign->onEnter(0, sign->position());
    EXPECT_NE(sign->prop->pieceState & 7, 0);
    EXPECT_FALSE(sign->isEnabled());
    gaRaceManager::instance()->reset();
    EXPECT_TRUE(sign->isEnabled());

    gaTriggerPhysManager* pieces = gaTriggerPhysManager::instance();
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(pieces->count(), 1u);
    gaTriggerPhys* piece = pieces->getByIndex(0);
    EXPECT_EQ(piece->getName(), "side_piece");
    EXPECT_FALSE(piece->autoAnimation);
    EXPECT_EQ(piece->nodeName, "body");
    EXPECT_EQ(piece->collisionOffset, elVec3(0, 0, 0.5f));
    // The race's reset takes the piece's body out of the world and idles it.
    piece->setCollisionActive(true);
    piece->playTo(-1.0f);
    gaRaceManager::instance()->reset();
    EXPECT_FALSE(piece->isCollisionActive());
    EXPECT_TRUE(piece->animIdle);

    loader.unload();
    EXPECT_EQ(gaTriggerPhysManager::instance(), nullptr);
}

template <typename T>
size_t countZones(const gaTriggerManager& m) {
    size_t n = 0;
    for (gaTriggerBase* t : m.general) n += dynamic_cast<T*>(t) ? 1 : 0;
    return n;
}

TEST_F(StripPieces, HubZonesAreMadeAndReachTheGameHub) {
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaTriggerManager* m = gaTriggerManager::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(countZones<gaTriggerInteractZone>(*m), 8u);
    EXPECT_EQ(countZones<gaTriggerDriverBay>(*m), 4u);
    EXPECT_EQ(countZones<gaTriggerDriverSelect>(*m), 1u);
    int32_t plain = 0, launch = 0;
    for (gaTriggerBase* t : m->general)
        if (auto* z = dynamic_cast<gaTriggerInteractZone*>(t)) {
            plain += z->zoneType == gaTriggerInteractZone::kUnknown;
            launch += z->zoneType == gaTriggerInteractZone::kLaunchEvent;
        }
    EXPECT_EQ(plain, 1) << "a purple bay is a plain zone";
    EXPECT_EQ(launch, 1);

    auto* hub = dynamic_cast<gaGameTriggerHub*>(gaTriggerHub::instance());
    ASSERT_NE(hub, nullptr);
    bool compass = false;
    for (const std::string& call : hub->record) compass |= call.rfind("addCompassMarker", 0) == 0;
    EXPECT_TRUE(compass);
    loader.unload();
}

}  // namespace
