// What the game's sound front asks of the game around it: step times, the player
// views, the state machine, the random generators, the event set-up, the camera, the
// string manager's language, the progression and the menu sounds. The game flow
// installs the object that answers through the real managers; until then (and in
// tests) a stand-alone one answers with neutral values.
#pragma once
#include <cstdint>

#include "engine/core/math/random.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"

class elViewport;

class gaAudioGame {
public:
    virtual ~gaAudioGame() = default;
    // Seconds of the current step before and after the time scale.
    virtual float realStepTime() { return 1.0f / 60.0f; }
    virtual float gameStepTime() { return 1.0f / 60.0f; }
    // Player views in use for local players (1 to 4).
    virtual int32_t activeViewCount() { return 1; }
    // The state machine is in the hub state.
    virtual bool inHubState() { return false; }
    // The game's MT19937 generator and its step generator word.
    virtual elRandomMT& randomMT() { return m_mt; }
    virtual uint32_t& randomWord() { return m_word; }
    // The event set-up's driver colour (0 green, 1 blue, 2 yellow, 3 red; -1 none)
    // and whether its track is the hub.
    virtual int32_t driverColour() { return -1; }
    virtual bool trackIsHub() { return false; }
    // World position of view 0's camera.
    virtual elVec3 cameraPosition() { return elVec3(); }
    // The string manager's current language code ("" until it has one).
    virtual const char* language() { return ""; }
    // Progression: the highest stage (0..5) with an open event, and whether a
    // driver's career is complete.
    virtual int32_t highestReachedStage() { return 0; }
    virtual bool isDriverComplete(int32_t colour) { return false; }
    // The UI manager's menu confirm and cycle sounds.
    virtual elAudioName menuConfirmSound() { return elAudioName("UI/MenuSelect"); }
    virtual elAudioName menuCycleSound() { return elAudioName("UI/MenuNav"); }
    // The view voice-over subtitles are shown in (the game's main view); none stand-alone.
    virtual elViewport* subtitleView() { return nullptr; }
    // Subtitles are shown just now: a tutorial, loading or archive context, or the
    // profile's subtitles option. Stand-alone there is no profile: on.
    virtual bool subtitlesWanted() { return true; }

private:
    elRandomMT m_mt;
    uint32_t m_word = 1;
};

// The installed link; never null.
gaAudioGame& gaAudioGameLink();
// Installs a link (null restores the stand-alone one); the caller keeps it alive.
void gaSetAudioGameLink(gaAudioGame* link);
