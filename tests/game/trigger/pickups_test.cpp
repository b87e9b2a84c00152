// Pickups: boost pads, the aligner and invisible boosts, the universal pickup
// and the level's tokens.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// Race double that records car turns, sounds and scores in its log and keeps ray exclusion and
// control state.
class PickupRace : public TriggerRaceDouble {
public:
    void setCarMotion(int32_t car, const elMatrix43& t, const elVec3& v, bool) override {
        cars[car].transform = t;
        cars[car].velocity = v;
        log.push_back("turned " + std::to_string(car));
    }
    void setRayExcluded(int32_t car, bool on) override { excluded = on; }
    void setControlsOn(int32_t car, bool on) override { controls = on; }
    void playPooledSound(int32_t id, float) override { log.push_back("pooled " + std::to_string(id)); }
    void playSoundAt(const char* name, const elVec3&) override { log.push_back(std::string("at ") + name); }
    void scoreMessage(int32_t m, float, int32_t car) override { log.push_back("score " + std::to_string(m)); }
    // Only the node "collision_cube" of a model whose name contains "_node" has a box, spanning 4
    // in x and 6 in z.
    bool modelNodeBox(const char* model, const char* node, elVec3& a, elVec3& b) const override {
        if (std::string(node) != "collision_cube" || std::string(model).find("_node") == std::string::npos)
            return false;
        a = elVec3(-2, 0, -3);
        b = elVec3(2, 1, 3);
        return true;
    }
    bool excluded = false;
    bool controls = true;
};

// Static state for the capture-less service lambdas. placed and collected are indexed by pickup
// kind, 9 slots.
struct Counts {
    static inline int placed[9];
    static inline int collected[9];
    static inline int boosts;
    static inline std::vector<std::string> tokens;
    static inline int registerAnswer;
    static inline bool hotSeat;
    static inline bool locked;
};

class Pickups : public ::testing::Test {
protected:
    // One step is 1/60 s, so 60 updates make one second. By default hot seat is off, secrets are
    // locked and token registration answers 0.
    void SetUp() override {
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
        gaTriggerManager::create();
        factories = makeTriggerFactories();
        for (auto& e : factories)
            if (std::string(e.type) == "Pickup") factory = e.factory.get();
        Counts::boosts = 0;
        Counts::tokens.clear();
        Counts::registerAnswer = 0;
        Counts::hotSeat = false;
        Counts::locked = true;
        for (int i = 0; i < 9; ++i) Counts::placed[i] = Counts::collected[i] = 0;
        gaTriggerPickupServices::countPlaced = [](int32_t k) { ++Counts::placed[k]; };
        gaTriggerPickupServices::countCollected = [](int32_t k) { ++Counts::collected[k]; };
        gaTriggerPickupServices::applyBoost = [](int32_t) { ++Counts::boosts; };
        gaTriggerPickupServices::hotSeat = [] { return Counts::hotSeat; };
        gaTriggerPickupServices::hasTokenProp = [](const char*) { return true; };
        gaTriggerPickupServices::registerToken = [](int32_t, int32_t, const char*) { return Counts::registerAnswer; };
        gaTriggerPickupServices::isLocked = [](const char*) { return Counts::locked; };
        gaTriggerPickupServices::makeToken = [](const char* name, const char*, const elMatrix43&, int32_t, const char*, bool) {
            Counts::tokens.push_back(name);
        };
    }
    void TearDown() override {
        gaTriggerPickupServices::clear();
        gaTriggerManager::destroy();
    }
    // Returns the factory result, 0 when a pickup is made and 1 when it is refused. A null type
    // leaves the Type key out.
    int32_t make(const char* type, const elMatrix43& t, const char* param = nullptr) {
        gaTriggerPropertyList p;
        if (type) p.add("Type", type);
        if (param) p.add("Param", param);
        return factory->create("Pickup", "pick", &t, &p);
    }
    gaTriggerPickup* last() {
        auto& g = gaTriggerManager::instance()->general;
        return g.empty() ? nullptr : static_cast<gaTriggerPickup*>(g.back());
    }
    PickupRace race;
    std::vector<gaTriggerFactoryEntry> factories;
    gaTriggerEntityFactory* factory = nullptr;
    // Each axis has length 4, and the position is z 50.
    elMatrix43 at = elMatrix43(elVec3(4, 0, 0), elVec3(0, 4, 0), elVec3(0, 0, 4), elVec3(0, 0, 50));
};

// Type lookup ignores case but needs the whole word, so "boosts" is unknown. A missing type or an
// unknown one is refused.
TEST_F(Pickups, TypesPickTheirKindAndUnknownOnesAreRefused) {
    EXPECT_EQ(gaPickupKindOfType("BOOST"), kPickupBoost);
    EXPECT_EQ(gaPickupKindOfType("UniversalPickup"), kPickupUniversal);
    EXPECT_EQ(gaPickupKindOfType("boosts"), -1);
    EXPECT_EQ(make(nullptr, at), 1);
    EXPECT_EQ(make("nitro", at), 1);
    EXPECT_EQ(make("boost", at), 0);
    auto* pad = last();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->kind, kTriggerSphere);
    // The boost pad takes its size from the collision cube: 4 across x and 6 along z, replacing
    // the scale of 4 in at.
    EXPECT_FLOAT_EQ(pad->transform.row[0].length(), 4.0f) << "fitted to the collision cube";
    EXPECT_FLOAT_EQ(pad->transform.row[2].length(), 6.0f);
    EXPECT_EQ(Counts::placed[kPickupBoost], 1);
    make("universalpickup", at);
    EXPECT_EQ(last()->kind, kTriggerDome);
    EXPECT_FLOAT_EQ(last()->transform.row[1].length(), 9.0f);
    make("boostaligner", at);
    EXPECT_EQ(last()->kind, kTriggerOrientedBox);
}

// Car 0 is a ghost and its touch counts nothing. The local car 1 is counted each time, but it is
// boosted only while moving along +Z.
TEST_F(Pickups, GhostsChangeNothingAndInvisibleBoostsOnlyAlongZ) {
    make("boostinvisible", at);
    auto* pad = last();
    race.addCar(elVec3(), false);
    race.addCar(elVec3(), true);
    pad->onEnter(0, elVec3());
    EXPECT_EQ(Counts::collected[kPickupBoostInvisible], 0) << "ghost: uncounted";
    race.cars[1].velocity = elVec3(0, 0, -30);
    pad->onEnter(1, elVec3());
    EXPECT_EQ(Counts::collected[kPickupBoostInvisible], 1);
    EXPECT_EQ(Counts::boosts, 0) << "against Z: counted, no boost";
    race.cars[1].velocity = elVec3(0, 0, 30);
    pad->onEnter(1, elVec3());
    EXPECT_EQ(Counts::boosts, 1);
}

// A car in contact, moving at 20 along Z from (2,0,45), moves the aligner from state 1 to state 4.
// It is boosted only after being placed past the pad's centre at z 50. The car is never turned and
// keeps its controls.
TEST_F(Pickups, SlowAlignerBoostsAtTheCentreAndNeverTurns) {
    make("boostaligner", at);
    auto* pad = last();
    auto& car = race.addCar(elVec3(2, 0, 45), true);
    car.contact = true;
    car.velocity = elVec3(0, 0, 20);
    pad->onEnter(0, elVec3());
    EXPECT_EQ(pad->alignState, 1);
    pad->update();
    EXPECT_EQ(pad->alignState, 4);
    pad->update();
    EXPECT_EQ(Counts::boosts, 0);
    race.place(0, elVec3(2, 0, 51));
    pad->update();
    EXPECT_EQ(Counts::boosts, 1);
    EXPECT_EQ(race.count("turned 0"), 0);
    EXPECT_TRUE(race.controls);
}

TEST_F(Pickups, FastAlignerTurnsTheCarIntoItsLaneAndAirborneCarsAreLeftAlone) {
    make("boostaligner", at);
    auto* pad = last();
    auto& car = race.addCar(elVec3(3, 0, 40), true);
    car.velocity = elVec3(10, 0, 40);
    pad->onEnter(0, elVec3());
    pad->update();
    // Without ground contact, entering leaves the aligner at -1.
    EXPECT_EQ(pad->alignState, -1) << "airborne: nothing";
    race.cars[0].contact = true;
    pad->onEnter(0, elVec3());
    pad->update();
    // At velocity (10,0,40) the aligner takes the car: the car is excluded from rays and its
    // controls are off.
    EXPECT_EQ(pad->alignState, 2);
    EXPECT_TRUE(race.excluded);
    EXPECT_FALSE(race.controls);
    race.place(0, elVec3(0, 0, 51));
    pad->update();
    EXPECT_EQ(pad->alignState, 3);
    EXPECT_EQ(Counts::boosts, 1);
    // At z 51 the car is boosted and turned so that its Z row points along the pad's Z.
    EXPECT_NEAR(race.cars[0].transform.row[2].z, 1.0f, 1e-5f) << "faces the pad's Z axis";
    // A race restart in the middle hands the car back.
    pad->reset();
    EXPECT_FALSE(race.excluded);
    EXPECT_TRUE(race.controls);
}

// Each entry plays the sound, but score 104 is given only once. After 60 updates (1 s) the pickup
// reaches state 2, disabled, with decal size 7 and alpha 0.
TEST_F(Pickups, UniversalPickupScoresOnceAndFades) {
    make("universalpickup", at);
    auto* pad = last();
    race.addCar(elVec3(0, 0, 50), true);
    pad->onEnter(0, elVec3());
    pad->onEnter(0, elVec3());  // re-entry while it fades
    EXPECT_EQ(race.count("at univPickup"), 2);
    EXPECT_EQ(race.count("score 104"), 1);
    for (int i = 0; i < 60; ++i) pad->update();
    EXPECT_EQ(pad->universalState, 2);
    EXPECT_FALSE(pad->isEnabled());
    EXPECT_FLOAT_EQ(pad->decalSize, 7.0f);
    EXPECT_EQ(pad->visualAlpha, 0);
}

// Token names number the tokens in scene order within the level and restart at 1 when beginLevel
// runs again. Tokens become props, not triggers.
TEST_F(Pickups, TokensAreNamedInSceneOrderAndCheckedAgainstTheSave) {
    gaPickupTokenNames::beginLevel("g5_event");
    make("tokensmallpts", at);
    make("tokenlargepts", at);
    ASSERT_EQ(Counts::tokens.size(), 2u);
    EXPECT_EQ(Counts::tokens[0], "token_g5_event_1");
    EXPECT_EQ(Counts::tokens[1], "token_g5_event_2");
    EXPECT_TRUE(gaTriggerManager::instance()->general.empty()) << "tokens are props";
    gaPickupTokenNames::beginLevel("g5_event");  // the same scenes loaded again
    make("tokensmallpts", at);
    EXPECT_EQ(Counts::tokens.back(), "token_g5_event_1");
    Counts::registerAnswer = 2;  // the colour's records are full
    // A register answer of 2 places no token, so the count stays 3.
    make("tokensmallpts", at);
    EXPECT_EQ(Counts::tokens.size(), 3u);
    Counts::registerAnswer = 0;
    Counts::locked = false;
    // An unlocked secret with a parameter is skipped, while an empty parameter still places one.
    make("tokensecret", at, "car_x");
    EXPECT_EQ(Counts::tokens.size(), 3u) << "unlocked secret: not placed";
    make("tokensecret", at, "");
    EXPECT_EQ(Counts::tokens.size(), 4u);
    Counts::hotSeat = true;
    make("tokenmediumpts", at);
    EXPECT_EQ(Counts::tokens.size(), 4u) << "hot seat: no tokens";
    gaPickupTokenNames::endLevel();
}

}  // namespace
