// Sounds and effects of props: preloads, the smash sound and its pitch rule, the
// push-challenge impact sounds, the mine's sounds and loop, and the effect instances
// and pooled effects of exploding props.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/effects/vfxinstance.h"
#include "game/props/propbase.h"
#include "game/props/propnodes.h"
#include "propfixture.h"

namespace {

// Builds a transform whose fourth row holds the position (x, y, z); the other rows keep whatever
// elMatrix43's default constructor sets.
elMatrix43 placedAt(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

// The record table every test loads. proxmine's Audio, Audio2 and Audio3 are expected as the arm
// sound, the loop and the landing sound. fireprop names two effect scripts. boombarrel and
// minebarrel name one each and, in the order they are made, report kinds 5 and 6.
const char* kSoundTable =
    "Props = {"
    " crate = { Model = 'props/crate', Audio = 'crate_smash', BreakForce = 1e9 },"
    " heavy = { Model = 'props/crate', Mass = 5000, BreakForce = 1e9 },"
    " proxmine = { Model = 'props/proxmine', Audio = 'mine_arm', Audio2 = 'mine_beep', Audio3 = 'mine_land' },"
    " fireprop = { Model = 'props/boom', VFX = 'fireball', VFX_OnDrop = 'dust' },"
    " boombarrel = { Model = 'props/boom', VFX = 'boom_small' },"
    " minebarrel = { Model = 'props/boom', VFX = 'proxmine_blast' },"
    "}";

// Counts play and stop calls. isPlaying is true while plays outnumber stops, so one play followed
// by one stop reads as stopped.
class countingAudio : public elAudio {
public:
    void play() override { ++plays; }
    void pause() override {}
    void stop() override { ++stops; }
    bool isPlaying() override { return plays > stops; }
    bool isPaused() override { return false; }
    uint32_t markerCount() override { return 0; }
    int plays = 0;
    int stops = 0;
};

// One recorded playSound call, so a test can check both the name and whether a random pitch was
// asked for.
struct soundCall {
    std::string name;
    bool randomPitch;
};

class PropSounds : public PropWorld {
protected:
    // Points every gaPropServices hook at a capture-free lambda that writes into the fixture's
    // static vectors, then empties them. The vectors outlive each test, so without the clears
    // calls from an earlier test would remain. Each model has a collision_box node; the boom and
    // mine models also carry an explosion node.
    void SetUp() override {
        PropWorld::SetUp();
        using N = propGraphics::Node;
        graphics.models["props/crate"] = {N{"collision_box", elMatrix43(), {-1, -1, -1}, {1, 1, 1}}};
        graphics.models["props/boom"] = {N{"collision_box", elMatrix43(), {-1, -1, -1}, {1, 1, 1}},
                                         N{"explosion", elMatrix43()}, N{"shell", elMatrix43()}};
        graphics.models["props/proxmine"] = {N{"collision_box", elMatrix43(), {-0.5f, 0, -0.5f}, {0.5f, 0.3f, 0.5f}},
                                             N{"explosion", elMatrix43()}};
        gaPropServices::frameSeconds = [] { return 1.0f / 60.0f; };
        // Both lambdas read the static fields when called, so a test sets eventType and eventName
        // before load and make.
        gaPropServices::eventType = [] { return eventType; };
        gaPropServices::eventName = [] { return eventName; };
        gaPropServices::preloadSound = [](const elAudioName& name) { preloads.push_back(name.c_str()); };
        gaPropServices::playSound = [](const elAudioName& name, const elVec3&, bool randomPitch) {
            played.push_back({name.c_str(), randomPitch});
        };
        // The loop is played once before it is returned, so a new loop reads as playing. loops and
        // loopNames grow together, so index i names loop i.
        gaPropServices::playLoop = [](const elAudioName& name, const elVec3&) -> elSSP<elAudio> {
            loops.push_back(elSSP<countingAudio>(new countingAudio()));
            loopNames.push_back(name.c_str());
            loops.back()->play();
            return elSSP<elAudio>(loops.back().get());
        };
        // effects owns each instance and the caller gets a raw pointer to it. made records
        // "script|instance" so the test can check both names.
        gaPropServices::makeVfx = [](const char* script, const char* instance, const elMatrix43&) {
            effects.push_back(std::make_unique<gaVFXInstance>());
            made.push_back(std::string(script) + "|" + instance);
            return effects.back().get();
        };
        gaPropServices::startVfx = [](gaVFXInstance* vfx, const elMatrix43&) { started.push_back(vfx); };
        gaPropServices::stopVfx = [](gaVFXInstance* vfx) { stopped.push_back(vfx); };
        gaPropServices::spawnPooledVfx = [](int32_t kind, const elMatrix43&) { pooled.push_back(kind); };
        gaPropServices::explosiveKindPresent = [](int32_t kind) { present.push_back(kind); };
        eventType = 0;
        eventName = "";
        preloads.clear();
        played.clear();
        loops.clear();
        loopNames.clear();
        made.clear();
        started.clear();
        stopped.clear();
        pooled.clear();
        present.clear();
    }
    // The manager is destroyed first, while the instances in effects, whose raw pointers props
    // hold, still exist. After that the hooks are cleared and the instances freed.
    void TearDown() override {
        gaPropManager::destroy();
        gaPropServices::startVfx = nullptr;
        gaPropServices::eventName = nullptr;
        gaPropServices::preloadSound = nullptr;
        gaPropServices::playSound = nullptr;
        gaPropServices::playLoop = nullptr;
        gaPropServices::makeVfx = nullptr;
        gaPropServices::stopVfx = nullptr;
        gaPropServices::spawnPooledVfx = nullptr;
        gaPropServices::explosiveKindPresent = nullptr;
        effects.clear();
        PropWorld::TearDown();
    }
    // Creates a kKindProp prop from the named record's config at `where` and registers it with the
    // manager; the two false flags are passed as they stand.
    gaPropBase* make(const char* record, const elMatrix43& where) {
        gaPropManager* m = gaPropManager::instance();
        auto* prop = new gaPropBase(gaPropBase::kKindProp, record, m->findPropConfig(record), where, false, false);
        m->registerProp(prop);
        return prop;
    }
    static inline int32_t eventType = 0;
    static inline const char* eventName = "";
    static inline std::vector<std::string> preloads;
    static inline std::vector<soundCall> played;
    static inline std::vector<elSSP<countingAudio>> loops;
    static inline std::vector<std::string> loopNames;
    static inline std::vector<std::unique_ptr<gaVFXInstance>> effects;
    static inline std::vector<std::string> made;
    static inline std::vector<gaVFXInstance*> started;
    static inline std::vector<gaVFXInstance*> stopped;
    static inline std::vector<int32_t> pooled;
    static inline std::vector<int32_t> present;
};

// Traced rows: type 27 with a name containing y20 gives the crash pair. A name containing r4, or a
// null name, gives the splash pair. Any name containing y28 gives nothing, even alongside y20, and
// any type other than 27 gives nothing. Only slots 0 and 2 are compared by name; slot 1 must
// merely be valid.
TEST(PropImpactSoundNames, FollowTheEventTypeAndName) {
    struct Case {
        int32_t type;
        const char* name;
        const char* large;
        const char* small;
    } cases[] = {
        {27, "y20_event", "crashLrg", "crashSml"},
        {27, "r4_event", "splashLrg", "splashSml"},
        {27, nullptr, "splashLrg", "splashSml"},
        {27, "y28_event", nullptr, nullptr},
        {27, "y20_y28", nullptr, nullptr},
        {14, "y20_event", nullptr, nullptr},
        {-1, "", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        elAudioName names[3];
        gaPropImpactSounds(k.type, k.name, names);
        if (!k.large) {
            for (const elAudioName& n : names) EXPECT_FALSE(n.isValid()) << k.type << " " << (k.name ? k.name : "-");
            continue;
        }
        EXPECT_STREQ(names[0].c_str(), elAudioName(k.large).c_str()) << k.name;
        EXPECT_STREQ(names[2].c_str(), elAudioName(k.small).c_str()) << k.name;
        EXPECT_TRUE(names[1].isValid());
    }
}

// Preloading happens when the prop is made, before resetForRace. played is cleared after the
// reset, so the single remaining call is the smash's.
TEST_F(PropSounds, RecordSoundsArePreloadedAndTheSmashSoundsWithARandomPitch) {
    gaPropManager* m = load(kSoundTable);
    make("proxmine", placedAt(0, 0, 0));
    EXPECT_EQ(preloads, (std::vector<std::string>{"mine_arm", "mine_beep", "mine_land"}));
    gaPropBase* crate = make("crate", placedAt(10, 0, 0));
    m->resetForRace();
    played.clear();
    crate->smash(0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "crate_smash");
    EXPECT_TRUE(played[0].randomPitch);
}

// Each row reloads the table so the prop is new. The prop crosses the plane and scores 1 in every
// row. A sound plays only for type 27 when the name lacks y28: heavy, at mass 5000, gives the
// large sound, and crate, at mass 20, the small one, both without random pitch.
TEST_F(PropSounds, APropPushedPastAPlaneSoundsByItsMassOnlyInThePushChallenge) {
    struct Case {
        int32_t type;
        const char* name;
        const char* record;
        const char* sound;  // null: silent
    } cases[] = {
        {27, "y20_push", "heavy", "crashLrg"},
        {27, "b3_push", "crate", "splashSml"},
        {27, "y28_push", "heavy", nullptr},
        {7, "y20_push", "heavy", nullptr},
    };
    for (const Case& k : cases) {
        eventType = k.type;
        eventName = k.name;
        gaPropManager* m = load(kSoundTable);
        gaPropBase* prop = make(k.record, placedAt(0, 0, 5));
        m->resetForRace();
        played.clear();
        // Set by hand to match heavy's Mass of 5000; crate, which has no Mass key, gets 20.
        prop->dynamicMass = k.record == std::string("heavy") ? 5000.0f : 20.0f;
        prop->setLinearVelocity(elVec3(0, 0, 3));
        prop->checkPlanes({elVec4(0, 0, 1, -1)});
        EXPECT_EQ(prop->scored, 1) << k.name;
        if (!k.sound) {
            EXPECT_TRUE(played.empty()) << k.type << " " << k.name;
            continue;
        }
        ASSERT_EQ(played.size(), 1u) << k.name;
        EXPECT_EQ(played[0].name, elAudioName(k.sound).c_str());
        EXPECT_FALSE(played[0].randomPitch);
    }
}

// The mine's sound 1 plays Audio and sound 3 plays Audio3, and its loop uses Audio2. Starting the
// loop again stops the running loop (stops == 1) and opens a new one. stopMineLoop stops that loop
// and empties loopSound.
TEST_F(PropSounds, TheMinePlaysItsThreeSoundsAndKeepsOneLoop) {
    gaPropManager* m = load(kSoundTable);
    gaPropBase* mine = make("proxmine", placedAt(0, 0, 0));
    gaPropBase* crate = make("crate", placedAt(5, 0, 0));
    m->resetForRace();
    played.clear();
    mine->playMineSound1();
    mine->playMineSound3();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].name, "mine_arm");
    EXPECT_EQ(played[1].name, "mine_land");
    mine->startMineLoop();
    mine->startMineLoop();  // replaces the first loop
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loopNames[1], "mine_beep");
    EXPECT_EQ(loops[0]->stops, 1);
    EXPECT_TRUE(loops[1]->isPlaying());
    mine->stopMineLoop();
    EXPECT_FALSE(loops[1]->isPlaying());
    EXPECT_FALSE(mine->loopSound);
    // Not a mine: nothing to play.
    played.clear();
    // A prop without mine sounds neither plays a sound nor opens a loop, so loops stays at 2.
    crate->playMineSound1();
    crate->startMineLoop();
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(loops.size(), 2u);
}

// fireprop creates its instances when made, named after the record with "expl" and "drop". The
// barrels get no instance and instead report their pooled kinds through explosiveKindPresent.
// Smashing fireprop starts its own instance, while the barrels spawn pooled effects 5 and 6.
TEST_F(PropSounds, ExplodingPropsStartTheirEffectsAndAResetStopsThem) {
    gaPropManager* m = load(kSoundTable);
    gaPropBase* fire = make("fireprop", placedAt(0, 0, 0));
    EXPECT_EQ(made, (std::vector<std::string>{"fireball|firepropexpl", "dust|firepropdrop"}));
    ASSERT_NE(fire->explosionVfx, nullptr);
    ASSERT_NE(fire->dropVfx, nullptr);
    gaPropBase* barrel = make("boombarrel", placedAt(20, 0, 0));
    gaPropBase* mineBarrel = make("minebarrel", placedAt(40, 0, 0));
    EXPECT_EQ(barrel->explosionVfx, nullptr);
    EXPECT_EQ(present, (std::vector<int32_t>{5, 6}));
    m->resetForRace();
    stopped.clear();
    // The count is zeroed before each smash so every smash starts from no explosions this frame.
    m->explosionsThisFrame = 0;
    fire->smash(0);
    EXPECT_EQ(started, (std::vector<gaVFXInstance*>{fire->explosionVfx}));
    EXPECT_TRUE(pooled.empty());
    m->explosionsThisFrame = 0;
    barrel->smash(0);
    m->explosionsThisFrame = 0;
    mineBarrel->smash(0);
    EXPECT_EQ(pooled, (std::vector<int32_t>{5, 6}));
    fire->playDropEffects();
    EXPECT_EQ(started.back(), fire->dropVfx);
    // A second reset stops both of fireprop's instances; stopped was cleared after the first
    // reset, so these stops come from this one.
    m->resetForRace();
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), fire->explosionVfx), stopped.end());
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), fire->dropVfx), stopped.end());
}

}  // namespace
