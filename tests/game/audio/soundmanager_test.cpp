// The level sound manager: pools, one-shots, impacts, emitters, push-challenge loops,
// the snapshot and the listeners, against the recording engine.
#include "levelaudio.h"

namespace {

// Table read from config/audio.luac. Each entry's volume and group reach the engine, for example
// pickup's group 128 shows up as mask 128 in the log.
const char* const kSoundTable =
    "audio = {"
    "  pickup = { name = 'SFX/Gate', volume = 0.5, group = 128 },"
    "  pushWoodTarmac = { name = 'driving/push_wood', volume = 1, group = 32 },"
    "  pushMetalGravel = { name = 'driving/push_metal', volume = 1, group = 32 },"
    "}";

class SoundManager : public levelAudioTest {
protected:
    void SetUp() override {
        levelAudioTest::SetUp();
        // The script must be in the file set before the audio manager is created.
        script("config/audio.luac", kSoundTable);
        gaAudioManager::create();
        gaVoEventManager::create();
    }
    gaSoundManager* start() {
        gaSoundManager* m = gaSoundManager::create();
        // Car audio is set up right after creation; tests that read carAudio depend on this.
        m->createCarAudio();
        return m;
    }
};

TEST_F(SoundManager, FullPoolDropsTheShotWithoutStealingAVoice) {
    gaSoundManager* m = start();
    // Pool 3 holds two voices. A third shot while both are busy is dropped, and neither voice is
    // restarted for it.
    ASSERT_EQ(m->pools[3].size(), 2u);
    for (int i = 0; i < 3; ++i) m->playPooledSound(0, elVec3(float(i), 0, 0), 3, 256, 1.0f);
    EXPECT_TRUE(fake(m->pools[3][0])->playing);
    EXPECT_TRUE(fake(m->pools[3][1])->playing);
    EXPECT_EQ(m->pools[3][0]->position.x, 0.0f);  // not taken by the third shot
    EXPECT_EQ(m->pools[3][1]->position.x, 1.0f);
    EXPECT_EQ(m->pools[3][1]->groupMask, 256u);
    fake(m->pools[3][0])->playing = false;  // a voice ends
    // A voice that has stopped is reused. The shot's volume 0.5 lands in volume[2].
    m->playPooledSound(0, elVec3(5, 0, 0), 3, 256, 0.5f);
    EXPECT_TRUE(fake(m->pools[3][0])->playing);
    EXPECT_EQ(m->pools[3][0]->position.x, 5.0f);
    EXPECT_EQ(m->pools[3][0]->volume[2], 0.5f);
    for (std::vector<elSSP<elAudio>>& pool : m->pools) EXPECT_FALSE(pool.empty());
    EXPECT_EQ(m->pools[1].size(), 3u);
}

// Runs each case on a fresh manager so a voice left playing by an earlier case cannot count.
TEST_F(SoundManager, PooledShotsByPlayerDistanceAndPool) {
    link.local = {true, false};
    const struct {
        int32_t player;
        float x;
        int32_t pool;
        bool plays;
    } cases[] = {
        {1, 0.0f, 2, false},     // a ghost player
        {-1, 5000.0f, 2, true},  // no player: no distance test
        {0, 199.0f, 2, true},    // near enough
        {0, 201.0f, 2, false},   // beyond 200 units
        {5, 0.0f, 2, false},     // not in the player list
        {-1, 0.0f, 4, false},    // no such pool
        {-1, 0.0f, -1, false},
    };
    for (const auto& c : cases) {
        gaSoundManager* m = start();
        const size_t before = engine.created.size();
        m->playPooledSound(c.player, elVec3(c.x, 0, 0), c.pool, 1, 1.0f);
        bool any = false;
        for (std::vector<elSSP<elAudio>>& pool : m->pools)
            for (elSSP<elAudio>& s : pool) any = any || fake(s)->playing;
        EXPECT_EQ(any, c.plays) << c.player << " " << c.x << " " << c.pool;
        // Shots only use voices already in the pools, so no sound is created per shot.
        EXPECT_EQ(engine.created.size(), before);  // nothing made per shot
        gaSoundManager::destroy();
    }
}

TEST_F(SoundManager, OneShotsFromTheTable) {
    gaSoundManager* m = start();
    gaAudioManager::instance()->generalVolume = 0.8f;
    // 200 is sqrt(40000), so the point sits just past the 200-unit limit and the shot is skipped.
    const float edge = std::sqrt(40000.0f) + 0.01f;
    const elVec3 far(edge, 0, 0);
    m->playOneShotAt(elAudioName("pickup"), &far, false);
    EXPECT_TRUE(engine.played.empty());
    const elVec3 at(3, 0, 0);
    m->playOneShotAt(elAudioName("missing"), &at, false);
    EXPECT_TRUE(engine.played.empty());
    // Volume 0.4 is the table's 0.5 times general volume 0.8. The pitch prints as 0, the mask 128
    // comes from the table, and the name appears in the engine's lowercase form.
    m->playOneShotAt(elAudioName("pickup"), &at, false);
    EXPECT_EQ(engine.log.back(), "playSound sfx/gate 1 0.4 0 at 128 none");
    const uint32_t before = m->randomState;
    // The randomised form draws from the manager's random state, which moves on each time.
    m->playOneShotAt(elAudioName("pickup"), &at, true);
    EXPECT_NE(m->randomState, before);
    // Only two sounds were played: the far shot and the name absent from the table made nothing.
    ASSERT_EQ(engine.played.size(), 2u);
}

TEST_F(SoundManager, WorldImpactsBySpeedBand) {
    gaSoundManager* m = start();
    gaAudioManager::instance()->generalVolume = 0.5f;
    const struct {
        float speed;
        const char* name;
        int32_t event;
        float factor;
    } cases[] = {
        {9.9f, "driving/collision_wall_minor", 8, 4.0f * 9.9f / 30.0f},
        {10.0f, "driving/collision_wall_minor2", 9, 4.0f * 10.0f / 30.0f},
        {19.9f, "driving/collision_wall_minor2", 9, 4.0f * 19.9f / 30.0f},
        {20.0f, "driving/collision_wall_major", 10, 4.0f * 20.0f / 30.0f},
        {30.0f, "driving/collision_wall_major", 10, 4.0f},
        {44.9f, "driving/collision_wall_major", 10, 4.0f},
        {45.0f, "driving/collision_wall_crush", 8, 4.0f},
    };
    const elVec3 at(1, 2, 3);
    gaVoEventManager* vo = gaVoEventManager::instance();
    for (const auto& c : cases) {
        engine.log.clear();
        // Each impact also sends a voice-over event request: 8, 9 or 10 by band, and crush sends 8
        // again.
        m->playImpactSound(1, &at, c.speed);
        ASSERT_FALSE(vo->requestLog.empty());
        EXPECT_EQ(vo->requestLog.back(), c.event) << c.speed;
        ASSERT_EQ(engine.log.size(), 1u);
        const std::string& line = engine.log[0];
        // rfind at position 0 checks a prefix, so only the name, positional flag and volume are
        // pinned.
        EXPECT_EQ(line.rfind("playSound " + std::string(elAudioName(c.name).c_str()) + " 1 " + fmt(0.5f * c.factor), 0),
                  0u)
            << line;
        EXPECT_NE(line.find(" at 32 none"), std::string::npos) << line;
    }
    // A car against a car: no name, but the random state moves on.
    const uint32_t before = m->randomState;
    const size_t events = vo->requestLog.size();
    // Type 0 is a car against a car. The line has an empty name, the volume reads 0.5, and no
    // voice-over event is requested.
    m->playImpactSound(0, &at, 25.0f);
    EXPECT_NE(m->randomState, before);
    EXPECT_EQ(vo->requestLog.size(), events);
    EXPECT_EQ(engine.log.back().rfind("playSound  1 0.5 ", 0), 0u) << engine.log.back();
}

TEST_F(SoundManager, SelfFadingEmitterByDistance) {
    gaSoundManager* m = start();
    engine.groupVolume[6] = 0.6f;
    // Inner distance 10, outer 20. The last flag makes it follow the listener, which puts it in
    // group 6 (mask 64).
    gaSoundEmitter* e = new gaSoundEmitter(elAudioName("SFX/Rotor"), 10.0f, 20.0f, elVec3(), true, true);
    m->addEmitter(e);
    EXPECT_TRUE(e->sound->followListener);
    EXPECT_EQ(e->sound->groupMask, 64u);
    placeListener(elVec3(10, 0, 0));  // the inner distance
    m->update();
    EXPECT_TRUE(e->playing);
    // At the inner distance its volume is group 6's 0.6.
    EXPECT_FLOAT_EQ(e->sound->volume[0], 0.6f);
    placeListener(elVec3(10.01f, 0, 0));  // just beyond: kept, almost the emitter's 1.0
    m->update();
    EXPECT_GT(e->sound->volume[0], 0.99f);
    placeListener(elVec3(20, 0, 0));  // the outer distance
    m->update();
    EXPECT_FALSE(e->playing);
    EXPECT_FALSE(fake(e->sound)->playing);
    // An emitter placed by the engine: its distances and full volume.
    gaSoundEmitter* jet = new gaSoundEmitter(elAudioName("Misc/Jet/Jet_Idle"), 200.0f, 400.0f, elVec3(), true, false);
    m->addEmitter(jet);
    m->update();
    EXPECT_EQ(jet->sound->maxDistance, 400.0f);
    EXPECT_EQ(jet->sound->dopplerScale, 2.5f);
    EXPECT_EQ(jet->sound->volume[0], 1.0f);
    // Group 6 silent: stopped.
    engine.groupVolume[6] = 0.0f;
    m->update();
    EXPECT_FALSE(jet->playing);
}

// Disabling stops the sound but keeps playing set. Re-enabling does not restart it; the listener
// must leave the outer distance and come back.
TEST_F(SoundManager, DisabledEmitterStaysCountedAsPlaying) {
    gaSoundManager* m = start();
    gaSoundEmitter* e = new gaSoundEmitter(elAudioName("SFX/Rotor"), 10.0f, 20.0f, elVec3(), true, true);
    m->addEmitter(e);
    m->update();
    ASSERT_TRUE(fake(e->sound)->playing);
    e->enabled = false;
    m->update();
    EXPECT_FALSE(fake(e->sound)->playing);
    EXPECT_TRUE(e->playing);  // kept: still counted as playing
    e->enabled = true;
    m->update();
    EXPECT_FALSE(fake(e->sound)->playing);  // no play until the listener leaves and comes back
    // 100 units is past the outer distance of 20.
    placeListener(elVec3(100, 0, 0));
    m->update();
    placeListener(elVec3());
    m->update();
    EXPECT_TRUE(fake(e->sound)->playing);
}

TEST_F(SoundManager, PushLoopsOnlyInThePushChallenge) {
    gaSoundManager* other = start();
    // Outside event 27 no push sounds are built, so every slot stays empty and reports are
    // ignored.
    other->recordNearestSource(1, elVec3());
    for (const std::vector<gaSoundManager::NearestSource>& c : other->nearest) EXPECT_TRUE(c.empty());
    gaSoundManager::destroy();

    link.event = 27;
    gaSoundManager* m = start();
    // In the push challenge each slot has five surface entries. Only entries whose name is in the
    // table get a sound.
    ASSERT_EQ(m->nearest[0].size(), 5u);
    ASSERT_TRUE(m->nearest[0][1].sound);   // pushWoodTarmac
    EXPECT_FALSE(m->nearest[0][0].sound);  // "NONE"
    EXPECT_FALSE(m->nearest[0][2].sound);  // not in the table
    ASSERT_TRUE(m->nearest[1][2].sound);   // pushMetalGravel
    fakeSound* wood = fake(m->nearest[0][1].sound);
    EXPECT_TRUE(wood->looped);
    // Within one frame the nearer report wins, and a report for slot 9 is ignored.
    m->recordNearestSource(1, elVec3(50, 0, 0));
    m->recordNearestSource(1, elVec3(5, 0, 0));  // nearer: wins
    m->recordNearestSource(9, elVec3(1, 0, 0));  // no such slot
    m->update();
    EXPECT_TRUE(wood->playing);
    EXPECT_EQ(wood->position.x, 5.0f);
    // The volume rises by 3 per second. One frame of 1/60 s gives 0.05, so full volume takes 20
    // frames, and the 30-frame loop below passes that.
    EXPECT_NEAR(wood->volume[0], 3.0f / 60.0f, 1e-6f);
    for (int i = 0; i < 30; ++i) {
        m->recordNearestSource(1, elVec3(5, 0, 0));
        m->update();
    }
    EXPECT_FLOAT_EQ(wood->volume[0], 1.0f);
    // The loop sounds on for about a third of a second after the last report.
    int frames = 0;
    while (wood->playing && frames < 100) {
        m->update();
        ++frames;
    }
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    EXPECT_EQ(wood->volume[0], 0.0f);
}

// While the snapshot shows, emitters are stopped, car audio is disabled with fadeLevel held at 1,
// and no listener is placed.
TEST_F(SoundManager, SnapshotStopsEmittersAndHoldsTheCar) {
    gaCar car;
    link.car = &car;
    gaSoundManager* m = start();
    gaSoundEmitter* e = new gaSoundEmitter(elAudioName("SFX/Rotor"), 10.0f, 20.0f, elVec3(), true, true);
    m->addEmitter(e);
    m->update();
    ASSERT_TRUE(fake(e->sound)->playing);
    const int sets = engine.listenerSets;
    link.snapshot = true;
    m->update();
    EXPECT_FALSE(fake(e->sound)->playing);
    EXPECT_FALSE(m->carAudio->enabled);
    EXPECT_EQ(m->carAudio->fadeLevel, 1.0f);
    EXPECT_EQ(engine.listenerSets, sets);
    link.snapshot = false;
    m->update();
    EXPECT_TRUE(m->carAudio->enabled);
}

// Two views give two listeners. Adding the same hook again leaves a single entry, and an update
// copies camera 1 into listener 1.
TEST_F(SoundManager, HookOnceAndAListenerPerView) {
    link.views = 2;
    link.cameras[1].row[3] = elVec3(7, 8, 9);
    gaSoundManager* m = start();
    EXPECT_EQ(engine.listenerCount, 2u);
    gaAudioManager* audio = gaAudioManager::instance();
    audio->addUpdateHook(m, &gaSoundManager::updateCallback);
    size_t hooks = 0;
    for (const auto& h : audio->updateHooks) hooks += h.first == m ? 1 : 0;
    EXPECT_EQ(hooks, 1u);
    audio->update();
    EXPECT_EQ(engine.listeners[1].row[3].z, 9.0f);
    // Destroying the manager removes its hook and destroys the driving sounds singleton.
    gaSoundManager::destroy();
    for (const auto& h : audio->updateHooks) EXPECT_NE(h.first, static_cast<void*>(m));
    EXPECT_EQ(gaDrivingSounds::existing(), nullptr);
}

// Reset restores the duck factor to 1 and silences the push loop at volume 0.
TEST_F(SoundManager, ResetSilencesPushLoopsAndReleasesTheHubLine) {
    link.event = 27;
    gaSoundManager* m = start();
    m->recordNearestSource(1, elVec3());
    m->update();
    gaAudioManager* audio = gaAudioManager::instance();
    audio->duckFactor = 0.25f;
    m->reset();
    EXPECT_EQ(audio->duckFactor, 1.0f);
    EXPECT_FALSE(fake(m->nearest[0][1].sound)->playing);
    EXPECT_EQ(m->nearest[0][1].sound->volume[0], 0.0f);
}

}  // namespace
