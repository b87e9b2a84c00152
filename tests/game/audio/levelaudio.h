// The level's sounds against the recording engine: listener distances, group volumes
// and listener placements a test sets, a level link whose answers a test sets, and a
// bare car record standing for the first player's car.
#pragma once
#include <cmath>
#include <map>

#include "game/audio/caraudio.h"
#include "game/audio/drivingsounds.h"
#include "game/audio/levelsoundlink.h"
#include "game/audio/soundemitter.h"
#include "game/audio/soundmanager.h"
#include "game/vehicle/car.h"
#include "recordingaudio.h"

// Extends the recording engine with listener and group state that a test can set directly, so the
// level sound manager's distance and group checks work on known values.
class levelEngine : public recordingEngine {
public:
    void setListenerCount(uint32_t n) override {
        listenerCount = n;
        // The call is also logged, so a test can look for the exact "setListenerCount n" line.
        log.push_back("setListenerCount " + std::to_string(n));
    }
    uint32_t getListenerCount() override { return listenerCount; }
    // Every call is counted, even one with an index of 4 or more whose matrix is dropped. A test
    // compares listenerSets before and after an update to see whether listeners were placed.
    void setListener(uint32_t i, const elMatrix43& m) override {
        ++listenerSets;
        if (i < 4) listeners[i] = m;
    }
    // Squared distance of a point to listener 0.
    float nearestListener(const elVec3& p, uint32_t*) override {
        // Row 3 holds the position. For a listener at (10,0,0) and a point at the origin this
        // returns 100, not 10. The index out-pointer is ignored, and listener 0 is the only one
        // measured.
        const elVec3 d = p - listeners[0].row[3];
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
    // Groups 32 and above answer 0, which is silent.
    float getGroupVolume(uint32_t group) override { return group < 32 ? groupVolume[group] : 0.0f; }

    uint32_t listenerCount = 1;
    int listenerSets = 0;
    elMatrix43 listeners[4];
    // Every group starts at full volume, so only a group a test lowers, such as groupVolume[6] =
    // 0, changes the outcome.
    float groupVolume[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

class testLevelLink : public gaLevelSoundLink {
public:
    int32_t viewCount() override { return views; }
    bool viewCamera(int32_t i, elMatrix43& out) override {
        // Only four cameras are held. An index outside 0..3 returns false and leaves out
        // untouched.
        if (i < 0 || i >= 4) return false;
        out = cameras[i];
        return true;
    }
    bool snapshotShown() override { return snapshot; }
    int32_t eventType() override { return event; }
    int32_t playerCount() override { return static_cast<int32_t>(local.size()); }
    // A player is local only if its index is inside the list and its entry is true. With local =
    // {true, false}, player 1 is a ghost and player 5 is not a player at all.
    bool isPlayerLocal(int32_t i) override { return i >= 0 && i < playerCount() && local[static_cast<size_t>(i)]; }
    gaCar* firstPlayerCar() override { return car; }
    bool isSkiddingOut(const gaCar&) override { return skidOut; }
    float frameSeconds() override { return dt; }

    int32_t views = 1;
    elMatrix43 cameras[4];
    bool snapshot = false;
    int32_t event = 0;
    std::vector<bool> local{true};
    gaCar* car = nullptr;
    bool skidOut = false;
    // One sixtieth of a second per frame is the default; the push-loop fade timings depend on it.
    float dt = 1.0f / 60.0f;
};

class levelAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both links are installed before any manager is created by a fixture or test.
        gaSetAudioGameLink(&gameLink);
        gaSetLevelSoundLink(&link);
    }
    void TearDown() override {
        gaSoundManager::destroy();
        gaDrivingSounds::destroy();
        gaVoEventManager::destroy();
        gaAudioManager::destroy();
        gaSubtitle::destroy();
        // The links are cleared only after every singleton is destroyed, so the links outlive the
        // objects that were given them.
        gaSetLevelSoundLink(nullptr);
        gaSetAudioGameLink(nullptr);
    }
    void script(const char* path, const std::string& text) { files.add(path, text); }
    static fakeSound* fake(const elSSP<elAudio>& s) { return static_cast<fakeSound*>(s.get()); }
    // Sounds made by name so far.
    std::vector<fakeSound*> createdNamed(const char* name) const {
        // Names are compared as elAudioName keys, not raw text, so they match in the same form the
        // engine records; 'SFX/Gate' is logged as "sfx/gate".
        std::vector<fakeSound*> out;
        const elAudioName key(name);
        for (const elSSP<elAudio>& s : engine.created)
            if (s->name == key) out.push_back(fake(s));
        return out;
    }
    // The first view's camera (the manager's update copies it to listener 0).
    void placeListener(const elVec3& at) {
        // Sets the engine's listener as well, so distances are right even before an update copies
        // the camera across.
        link.cameras[0].row[3] = at;
        engine.listeners[0].row[3] = at;
    }

    memoryFileManager files;
    levelEngine engine;
    testGameLink gameLink;
    testLevelLink link;
};
