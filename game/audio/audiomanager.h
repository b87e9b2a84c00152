// The game's front to the sound engine: plays and creates sounds by the keys of the
// sound table, runs one streamed music track at a time from the jukebox through two
// faders, ducks music and sounds under hub voice-over lines, fades and pauses the game's
// groups for the menus and the results, applies the profile's volumes and calls the
// other sound managers' per-frame hooks.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audiomanager.h"
#include "engine/audio/music.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "game/audio/jukebox.h"
#include "game/audio/soundtable.h"
#include "game/audio/volumefader.h"
#include "game/base/singleton.h"

// The engine's audio groups as the game uses them (mask 2^i selects group i). One-shots
// played with mask 0 belong to no group: they ignore every group volume, fade and
// pause, as the game's gate, crash and duel sounds expect.
namespace gaAudioGroup {
constexpr uint32_t kMenu = 1;
constexpr uint32_t kMusic = 4;
constexpr uint32_t kVoiceOver = 8;
constexpr uint32_t kCar = 16;
constexpr uint32_t kImpacts = 32;
constexpr uint32_t kReverbZones = 48;
constexpr uint32_t kAmbience = 64;
constexpr uint32_t kPickups = 128;
constexpr uint32_t kFlames = 256;
// Everything but music and voice-over: the general volume; ducked under the hub line.
constexpr uint32_t kAllButMusicAndVoice = static_cast<uint32_t>(-13);
// Everything but menu sounds, music and voice-over: faded and paused by pause.
constexpr uint32_t kGame = static_cast<uint32_t>(-14);
}  // namespace gaAudioGroup

class gaAudioManager : public gaSingleton<gaAudioManager> {
public:
    static constexpr const char* kSingletonName = "gaAudioManager";
    static constexpr float kDuck = 0.25f;
    using UpdateHook = void (*)(void* argument);

    // Takes the engine's audio manager (may be absent: then nothing sounds) and
    // reads the sound table.
    gaAudioManager();
    explicit gaAudioManager(elAudioManager* engine);
    ~gaAudioManager();

    void loadSoundTable();
    const gaSoundRecord* findSound(const elAudioName& key) const;
    void preloadSound(const elAudioName& key);
    elSSP<elAudio> createSound(const elAudioName& key, bool positional);
    void playSound(const elAudioName& key);
    void playMenuConfirmSound();
    void playMenuCycleSound();

    // Music.
    void playMusic(const char* playlist);
    void startTrack(const elAudioName& track, bool startNow, bool force);
    void startMusic();
    void ensureMusic();
    void stopMusic();
    // Stops and lets go of the level's own music (the second music slot), if any.
    void stopLevelMusic();
    void fadeOutMusic(float seconds);
    void restoreMusicVolume(float seconds);
    // The music fader has run its whole duration (no music fade is going on).
    bool isMusicFadeDone() const { return faderA.duration <= faderA.elapsed; }

    // Groups and ducking.
    void fadeVolume(float level, float seconds, uint32_t mask);
    float getDuckMultiplier() const { return voiceOverVolume != 0.0f ? duckFactor : 1.0f; }
    void pause();
    void resume();
    void applyVolumeSettings();
    void refreshVolumes();
    void reevaluateMusic();

    // Hub voice-over line (group 8), ducking the music and the other groups.
    elSSP<elAudio> playHubLine(const elAudioName& name, bool useProfile);
    // A player's pause press: a playing hub line pauses and is marked paused.
    void pauseHubLine();
    // The pause menu's resume and a restart: the music volume back, the hub line
    // going again, the music marked started and the game groups faded back.
    void resumeAfterPause();

    void releaseLevelAudio();
    void addUpdateHook(void* argument, UpdateHook hook);
    void removeUpdateHook(void* argument, UpdateHook hook);
    // The music, the hub line and the faders; then, unless `withHooks` is false,
    // the update hooks. The loading screen's thread passes false: the hooks belong
    // to the level's sounds and voice lines, which reach the level and the game's
    // views, and those are what the blocked game thread is building.
    void update(bool withHooks = true);

    elAudioManager* engine = nullptr;
    gaSoundTable soundTable;
    gaJukebox jukebox;
    gaVolumeFader faderA;  // channels 0 and 1
    gaVolumeFader faderB;  // channels 2 and 3
    elSSP<elMusic> music;
    // The level's music slot of other parts; stays empty.
    elSSP<elMusic> levelMusic;
    elAudioName currentTrack;
    int32_t pauseCount = 0;
    bool musicRequested = false;
    bool musicStarted = false;
    bool fadersBound = false;
    elSSP<elAudio> hubLine;
    bool hubLinePaused = false;
    float musicVolume = 1.0f;
    float generalVolume = 1.0f;
    float duckFactor = 1.0f;
    float voiceOverVolume = 1.0f;
    std::vector<std::pair<void*, UpdateHook>> updateHooks;

    // The in-level byte: set by the level load, cleared by the front-end load.
    uint8_t inLevel = 0;
    // Frames updated (diagnostics).
    uint32_t updates = 0;
    // Tracks that failed to play in a row; a whole playlist's worth stops the music
    // until the next playMusic.
    uint32_t failedTracks = 0;
    // Frames the current track answered playing; a track that stops before
    // kPlayedFrames counts as failed.
    uint32_t playingFrames = 0;
    static constexpr uint32_t kPlayedFrames = 3;

private:
    void releaseMusic();
    void readProfileVolumes(float& musicOut, float& generalOut, float& voiceOut) const;
    bool haveSave() const;
    int32_t voiceOverStep() const;
};
