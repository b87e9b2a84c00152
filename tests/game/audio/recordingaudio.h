// A recording engine audio manager for the game's sound front: every call is logged as
// text; sounds and music objects are plain records whose playing answer a test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audiomanager.h"
#include "engine/core/singleton.h"
#include "game/audio/audiogame.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/audio/voeventmanager.h"
#include "game/save/savegame.h"
#include "support/memoryfiles.h"

class fakeSound : public elAudio {
public:
    // Play, pause and stop only flip flags. A test sets playing to false by hand to stand for a
    // voice that has finished.
    void play() override {
        playing = true;
        paused = false;
    }
    void pause() override {
        playing = false;
        paused = true;
    }
    void stop() override {
        playing = false;
        paused = false;
        // Each stop is counted, whether or not the sound was playing.
        ++stops;
    }
    bool isPlaying() override { return playing; }
    bool isPaused() override { return paused; }
    uint32_t markerCount() override { return 0; }
    bool playing = false;
    bool paused = false;
    int stops = 0;
};

// Unlike fakeSound, pause keeps no paused flag; only plays and stops are counted.
class fakeMusic : public elMusic {
public:
    void play() override {
        playing = true;
        ++plays;
    }
    void pause() override { playing = false; }
    void stop() override {
        playing = false;
        ++stops;
    }
    bool isPlaying() override { return playing; }
    bool playing = false;
    int plays = 0;
    int stops = 0;
};

// Formats with %g, so 0.4f prints as "0.4", 4.0f as "4" and 1e6 as "1e+06". Log lines are compared
// exactly, so expected text must use this same form.
inline std::string fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

class recordingEngine : public elAudioManager, public elSingleton<elAudioManager> {
public:
    // The constructor registers this object as the elAudioManager singleton, so game code that
    // reaches the engine through the singleton gets this recorder.
    recordingEngine() : elSingleton<elAudioManager>(this) {}
    // A created sound is not playing. It keeps its name, positional flag and group mask, is kept
    // in created, and is logged as "createSound name positional".
    void createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t mask) override {
        fakeSound* s = new fakeSound();
        s->name = name;
        s->positional = positional;
        s->groupMask = mask;
        out = s;
        created.push_back(out);
        log.push_back("createSound " + std::string(name.c_str()) + " " + std::to_string(positional));
    }
    // Takes the same path as createSound, so the log cannot tell the two calls apart.
    void createSound2(elSSP<elAudio>& out, const elAudioName& name, int32_t p, uint32_t m) override {
        createSound(out, name, p, m);
    }
    // The streamed flag is ignored; only the name, the manual-volume flag and the mask are stored.
    void createMusic(elSSP<elMusic>& out, const elAudioName& name, bool streamed, int32_t manual, uint32_t mask) override {
        fakeMusic* m = new fakeMusic();
        m->name = name;
        m->manualVolume = manual;
        m->groupMask = mask;
        out = m;
        musics.push_back(out);
        log.push_back("createMusic " + std::string(name.c_str()));
    }
    // The new sound starts playing, but volume, pitch, position and distances are only written to
    // the log, not stored on it. For example: "playSound sfx/gate 1 0.4 0 at 128 none".
    void playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume, float pitch,
                   const elVec3* position, uint32_t mask, const float* distances) override {
        fakeSound* s = new fakeSound();
        s->name = name;
        s->playing = true;
        out = s;
        played.push_back(out);
        log.push_back("playSound " + std::string(name.c_str()) + " " + std::to_string(positional) + " " + fmt(volume) +
                      " " + fmt(pitch) + " " + (position ? "at" : "none") + " " + std::to_string(mask) + " " +
                      (distances ? "dist" : "none"));
    }
    // Only the name and mask are used; the other arguments are accepted and dropped.
    void playLoadingSound(elSSP<elAudio>& out, const elAudioName& name, int32_t, float, float, const elVec3*,
                          uint32_t mask) override {
        fakeSound* s = new fakeSound();
        s->name = name;
        s->playing = true;
        out = s;
        played.push_back(out);
        log.push_back("playLoadingSound " + std::string(name.c_str()) + " " + std::to_string(mask));
    }
    // These listener answers are fixed defaults; levelEngine overrides them with state a test can
    // set.
    void setListenerCount(uint32_t) override {}
    uint32_t getListenerCount() override { return 1; }
    void setListener(uint32_t, const elMatrix43&) override {}
    float nearestListener(const elVec3&, uint32_t*) override { return 0.0f; }
    void prepareAll() override {}
    void preloadSound(const elAudioName& name) override { log.push_back("preload " + std::string(name.c_str())); }
    void loadBank(const char*) override {}
    void flush() override {}
    void unloadBank(const elAudioName&) override {}
    void setGroupVolume(uint32_t, float) override {}
    void setGroupVolumes(uint32_t mask, float volume) override {
        // The mask is printed as a signed value, so an all-bits mask logs as -1.
        log.push_back("setGroupVolumes " + std::to_string(static_cast<int32_t>(mask)) + " " + fmt(volume));
    }
    // Every group reads as full volume here; only levelEngine gives per-group answers.
    float getGroupVolume(uint32_t) override { return 1.0f; }
    void setGroupPitch(uint32_t, float) override {}
    void fadeGroups(uint32_t mask, float level, float seconds) override {
        log.push_back("fadeGroups " + std::to_string(static_cast<int32_t>(mask)) + " " + fmt(level) + " " + fmt(seconds));
    }
    void resumeGroups(uint32_t mask) override { log.push_back("resumeGroups " + std::to_string(static_cast<int32_t>(mask))); }
    void pauseGroups(uint32_t mask) override { log.push_back("pauseGroups " + std::to_string(static_cast<int32_t>(mask))); }
    void stopGroups(uint32_t) override {}
    void setReverb(bool, float, uint32_t, float) override {}
    void setLowPass(int32_t, uint32_t, float) override {}
    void resetVelocities() override {}
    void setReverbEnabled(bool) override {}
    // Seconds add up across calls, so a test can check the total the loading screen advanced.
    void updateLoadingSounds(float seconds) override { loadingSeconds += seconds; }
    float loadingSeconds = 0.0f;

    // Matches a whole line exactly; a prefix or part of a line does not count.
    bool logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    // Both return null when nothing has been made yet. The cast holds because every entry was made
    // by this engine.
    fakeMusic* lastMusic() const { return musics.empty() ? nullptr : static_cast<fakeMusic*>(musics.back().get()); }
    fakeSound* lastPlayed() const { return played.empty() ? nullptr : static_cast<fakeSound*>(played.back().get()); }

    // The log keeps call order, and tests read back() for the latest call.
    std::vector<std::string> log;
    std::vector<elSSP<elMusic>> musics;
    std::vector<elSSP<elAudio>> played;
    std::vector<elSSP<elAudio>> created;
};

// A game link whose answers a test sets.
class testGameLink : public gaAudioGame {
public:
    float realStepTime() override { return step; }
    // Game time is real time times scale. Setting scale to 0 stops game time while real time goes
    // on.
    float gameStepTime() override { return step * scale; }
    int32_t activeViewCount() override { return views; }
    bool inHubState() override { return hubState; }
    int32_t driverColour() override { return colour; }
    bool trackIsHub() override { return hubTrack; }
    elVec3 cameraPosition() override { return camera; }
    const char* language() override { return lang.c_str(); }
    int32_t highestReachedStage() override { return highestStage; }
    // Indices outside 0..3 count as not complete.
    bool isDriverComplete(int32_t c) override { return c >= 0 && c < 4 && complete[c]; }

    float step = 1.0f / 60.0f;
    float scale = 1.0f;
    int32_t views = 1;
    bool hubState = false;
    int32_t colour = 0;
    bool hubTrack = false;
    elVec3 camera;
    std::string lang;
    // The player starts as having reached stage 5.
    int32_t highestStage = 5;
    bool complete[4] = {};
};

// The engine fake, the link, in-memory scripts and the game's audio singletons.
class gameAudioTest : public ::testing::Test {
protected:
    void SetUp() override { gaSetAudioGameLink(&link); }
    // Singletons are destroyed before the link is cleared, so none is left holding a cleared link.
    void TearDown() override {
        gaVoEventManager::destroy();
        gaAudioManager::destroy();
        gaSubtitle::destroy();
        gaSaveGame::destroy();
        gaSetAudioGameLink(nullptr);
    }
    void script(const char* path, const std::string& text) { files.add(path, text); }
    gaAudioManager* makeAudio() { return gaAudioManager::create(); }
    // Advances one frame: the audio manager's update calls the voice-over hook.
    void frame(int n = 1) {
        // Each call is one audio manager update. n = 3 gives three updates in a row.
        for (int i = 0; i < n; ++i) gaAudioManager::instance()->update();
    }
    // Marks the save loaded and sets the three volume bytes. The caller then owns the singleton
    // until TearDown destroys it.
    gaSaveGame* makeSave(uint8_t music, uint8_t effects, uint8_t voice) {
        gaSaveGame* save = gaSaveGame::create();
        save->loaded = 1;
        save->settings.musicVolume = music;
        save->settings.effectsVolume = effects;
        save->settings.voiceVolume = voice;
        return save;
    }

    memoryFileManager files;
    // Built after files and before link. Its constructor registers the singleton before any test
    // body runs.
    recordingEngine engine;
    testGameLink link;
};
