/*
 * Drives the game's sounds through the engine's audio manager. Sounds are looked up by key in the
 * sound table, which is read at construction. Music plays one streamed track at a time: startTrack
 * binds faderA (channels 0–1) and faderB (channels 2–3) to it, and releaseMusic unbinds them.
 * Volumes come from the save's settings steps divided by 10; duckFactor drops to kDuck while a hub
 * line plays, and update lifts it when the line ends. Each frame, update also steps the faders,
 * moves to the next jukebox track when one stops and runs the registered hooks.
 */
#include "game/audio/audiomanager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/singleton.h"
#include "game/audio/audiogame.h"
#include "game/audio/voeventmanager.h"
#include "game/save/savegame.h"

namespace {
// Seconds for music and ducking fades; kPauseFade is the game-group fade that pause and resume
// use.
constexpr float kMusicFade = 0.25f;
constexpr float kPauseFade = 0.5f;

// Saved volumes are held to 0..1; a value that is not a number gives 1.
float heldVolume(float v) {
    // std::clamp hands a NaN back unchanged because every comparison with it is false, so NaN is
    // caught first.
    if (std::isnan(v)) return 1.0f;
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

// Default construction takes the engine's audio manager singleton.
gaAudioManager::gaAudioManager() : gaAudioManager(elSingleton<elAudioManager>::instance()) {}

// The engine may be null; each engine call below checks it first.
gaAudioManager::gaAudioManager(elAudioManager* audio) : engine(audio) { loadSoundTable(); }

gaAudioManager::~gaAudioManager() {
    // 3 and 12 are the bit sets of channels 0–1 and 2–3, matching each fader's channels. An empty
    // target unbinds the fader before the music is released.
    faderA.setTarget(elSSP<elMusic>(), 3);
    faderB.setTarget(elSSP<elMusic>(), 12);
    music.reset();
    hubLine.reset();
}

void gaAudioManager::loadSoundTable() {
    // The pool is set up before a context is created. A missing config/audio script leaves
    // soundTable as it was, which is empty at construction.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/audio"));
    if (!context) return;
    gaReadSoundTable(context->getGlobal("audio"), soundTable);
}

const gaSoundRecord* gaAudioManager::findSound(const elAudioName& key) const {
    auto it = soundTable.find(key);
    // An unknown key gives null, and every caller here treats that as nothing to play.
    return it == soundTable.end() ? nullptr : &it->second;
}

void gaAudioManager::preloadSound(const elAudioName& key) {
    const gaSoundRecord* r = findSound(key);
    if (r && engine) engine->preloadSound(r->name);
}

elSSP<elAudio> gaAudioManager::createSound(const elAudioName& key, bool positional) {
    elSSP<elAudio> sound;
    const gaSoundRecord* r = findSound(key);
    if (!r || !engine) return sound;
    engine->preloadSound(r->name);
    // Positional sounds ask the engine for mode 1, others for 0. The record's group, its volume on
    // every channel, its distances and its looping are copied on after creation.
    engine->createSound(sound, r->name, positional ? 1 : 0, 0);
    if (!sound) return sound;
    sound->groupMask = r->groupMask;
    for (float& v : sound->volume) v = r->volume;
    sound->minDistance = r->minDistance;
    sound->maxDistance = r->maxDistance;
    sound->looped = r->looped;
    // The entry's pitch is deliberately not applied here (playSound applies it): the
    // sounds made this way are tuned by their owners.
    return sound;
}

void gaAudioManager::playSound(const elAudioName& key) {
    const gaSoundRecord* r = findSound(key);
    if (!r || !engine) return;
    engine->preloadSound(r->name);
    elSSP<elAudio> sound;
    // The handle is local, so the manager keeps no reference to the sound. The record's volume,
    // pitch and group go straight to the engine.
    engine->playSound(sound, r->name, 0, r->volume, r->pitch, nullptr, r->groupMask, nullptr);
}

void gaAudioManager::playMenuConfirmSound() {
    if (!engine) return;
    elSSP<elAudio> sound;
    // The name comes from the link, so it is the real UI manager's sound or the stand-alone
    // default. It plays in the menu group, which kGame leaves out, so pause does not silence menu
    // sounds.
    engine->playSound(sound, gaAudioGameLink().menuConfirmSound(), 0, 1.0f, 0.0f, nullptr, gaAudioGroup::kMenu,
                      nullptr);
}

void gaAudioManager::playMenuCycleSound() {
    if (!engine) return;
    elSSP<elAudio> sound;
    engine->playSound(sound, gaAudioGameLink().menuCycleSound(), 0, 1.0f, 0.0f, nullptr, gaAudioGroup::kMenu,
                      nullptr);
}

// ---- music ----

void gaAudioManager::stopLevelMusic() {
    if (levelMusic) levelMusic->stop();
    // reset runs even when the slot is already empty; stop runs only on a held sound.
    levelMusic.reset();
}

void gaAudioManager::releaseMusic() {
    music.reset();
    levelMusic.reset();
    faderA.setTarget(elSSP<elMusic>(), 3);
    faderB.setTarget(elSSP<elMusic>(), 12);
    // Clearing currentTrack makes the next startTrack create fresh music, even for the same track.
    currentTrack = elAudioName();
    fadersBound = false;
}

void gaAudioManager::playMusic(const char* playlist) {
    jukebox.load(playlist);
    // A new playlist gets its full number of tries. Its first track is created but not played.
    // musicRequested is set after startTrack, which clears it.
    failedTracks = 0;
    startTrack(jukebox.nextTrack(), false, false);
    musicRequested = true;
}

void gaAudioManager::startTrack(const elAudioName& track, bool startNow, bool force) {
    // If the same track is already current, nothing happens unless force is set. update forces the
    // call so that a one-track playlist restarts its track.
    if (currentTrack.isValid() && currentTrack == track && !force) return;
    // The old music is released before the engine and track checks, so an invalid track name still
    // stops what was playing.
    releaseMusic();
    if (!engine || !track.isValid()) return;
    engine->createMusic(music, track, true, 0, 0);
    // If creation fails, music stays empty and the faders stay unbound.
    if (!music) return;
    faderA.setTarget(music, 3);
    faderB.setTarget(music, 12);
    music->groupMask = gaAudioGroup::kMusic;
    // The music group goes to the duck multiplier: 1 normally, kDuck (0.25) while a hub line
    // ducks.
    engine->fadeGroups(gaAudioGroup::kMusic, getDuckMultiplier(), kMusicFade);
    currentTrack = track;
    playingFrames = 0;
    fadersBound = true;
    // Cleared here; callers that want the playlist to advance set it again afterwards.
    musicRequested = false;
    musicStarted = false;
    if (startNow) {
        startMusic();
        restoreMusicVolume(kMusicFade);
    }
}

void gaAudioManager::startMusic() {
    if (!music) {
        // With no music there is nothing to play, so the faders are only marked unbound.
        fadersBound = false;
        return;
    }
    music->play();
    // Music whose first channel is at 0 or NaN (the test is written as not-greater) gets a fade up
    // to musicVolume times the duck multiplier.
    if (!(music->volume[0] > 0.0f)) faderA.fadeTo(musicVolume * getDuckMultiplier(), kMusicFade);
    // The fader overwrites channels 0 and 1 while it runs.
    for (float& v : music->volume) v = musicVolume;
    // Retargets faderA over kMusicFade and sets the engine's music group to musicVolume.
    restoreMusicVolume(kMusicFade);
    musicStarted = true;
}

void gaAudioManager::ensureMusic() {
    if (!jukebox.tracks.empty()) {
        // Music that is already started or playing is simply resumed. Otherwise the next jukebox
        // track is started at once. An empty playlist reaches only startMusic, which does nothing
        // without music.
        if (music && (musicStarted || music->isPlaying())) {
            startMusic();
            return;
        }
        elAudioName next = jukebox.nextTrack();
        startTrack(next, true, false);
        musicRequested = true;
    }
    startMusic();
}

void gaAudioManager::stopMusic() {
    if (music) {
        faderA.fadeOutAndStop(kMusicFade);
        // faderB fades only when more than one player view is in use.
        if (gaAudioGameLink().activeViewCount() > 1) faderB.fadeOutAndStop(kMusicFade);
        // The fade is started and the object released at once: the music stops
        // with its release rather than after the fade.
        releaseMusic();
    }
    // Cleared even when there was no music, so reevaluateMusic sees the music as stopped.
    musicStarted = false;
}

void gaAudioManager::fadeOutMusic(float seconds) {
    // Only faderA (channels 0–1) fades; faderB keeps its level.
    if (music) faderA.fadeTo(0.0f, seconds);
}

void gaAudioManager::restoreMusicVolume(float seconds) {
    if (!music) return;
    // The engine group moves to musicVolume in 0.125 s, while faderA takes the channel level to
    // musicVolume times the duck multiplier over `seconds`.
    if (engine) engine->fadeGroups(gaAudioGroup::kMusic, musicVolume, 0.125f);
    faderA.fadeTo(musicVolume * getDuckMultiplier(), seconds);
}

void gaAudioManager::reevaluateMusic() {
    // Music that is started but at volume 0 stops. Music that is not started but above 0 starts.
    // Otherwise faderA's fade is cut short, with duration and elapsed zeroed so isMusicFadeDone
    // reports done. Channels 0–1 then snap to musicVolume and startMusic runs again.
    if (musicStarted && musicVolume == 0.0f) {
        stopMusic();
    } else if (!musicStarted && musicVolume > 0.0f) {
        ensureMusic();
    } else {
        if (fadersBound) {
            faderA.duration = 0.0f;
            faderA.elapsed = 0.0f;
            if (music) music->volume[0] = music->volume[1] = musicVolume;
        }
        if (music) music->volume[0] = music->volume[1] = musicVolume;
        startMusic();
    }
}

// ---- groups ----

void gaAudioManager::fadeVolume(float level, float seconds, uint32_t mask) {
    if (!engine) return;
    // The voice-over bit is faded to the plain level, without ducking. The remaining bits get the
    // level times the duck multiplier. Mask 0 means kGame, which is every bit but 1, 4 and 8.
    // Example: mask 8|16 fades group 8 to the level and group 16 to level × multiplier.
    if (mask & gaAudioGroup::kVoiceOver) {
        engine->fadeGroups(gaAudioGroup::kVoiceOver, level, seconds);
        mask &= ~gaAudioGroup::kVoiceOver;
        if (mask == 0) return;
    }
    engine->fadeGroups(mask == 0 ? gaAudioGroup::kGame : mask, level * getDuckMultiplier(), seconds);
}

void gaAudioManager::pause() {
    // The count lets pauses nest. Mask 0 fades kGame, and the same groups are then paused in the
    // engine.
    ++pauseCount;
    fadeVolume(0.0f, kPauseFade, 0);
    if (engine) engine->pauseGroups(gaAudioGroup::kGame);
    if (gaAudioGameLink().inHubState())
        if (gaVoEventManager* vo = gaVoEventManager::instance()) {
            vo->hubSpeaking = false;
            // In the hub, announcements stop and reset; resume sets hubSpeaking back to true.
            vo->resetHubAnnouncements();
        }
}

void gaAudioManager::resume() {
    // A resume with no matching pause does nothing.
    if (pauseCount <= 0) return;
    if (gaAudioGameLink().inHubState())
        if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->hubSpeaking = true;
    // Profile volumes are reapplied first, so generalVolume is current when kGame fades back to
    // it.
    applyVolumeSettings();
    fadeVolume(generalVolume, kPauseFade, gaAudioGroup::kGame);
    if (hubLine) {
        // A hub line left from before the pause is stopped, together with the voice-over manager's
        // current line, rather than resumed.
        hubLine->stop();
        if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->stopCurrentLine();
    }
    --pauseCount;
}

bool gaAudioManager::haveSave() const {
    gaSaveGame* save = gaSaveGame::instance();
    // Without a loaded save, readProfileVolumes falls back to full volume.
    return save && save->loaded;
}

int32_t gaAudioManager::voiceOverStep() const {
    gaSaveGame* save = gaSaveGame::instance();
    // With no save object the step is 10, which becomes 1.0 after the division by 10. A save that
    // exists but is not loaded still gives its stored step.
    return save ? save->settings.voiceVolume : 10;
}

void gaAudioManager::readProfileVolumes(float& musicOut, float& generalOut, float& voiceOut) const {
    musicOut = generalOut = voiceOut = 1.0f;
    if (!haveSave()) return;
    const gaSaveGameChunkSettings& s = gaSaveGame::instance()->settings;
    // Steps become fractions: a stored 7 gives 0.7, and anything above 10 is held to 1.
    musicOut = heldVolume(s.musicVolume / 10.0f);
    generalOut = heldVolume(s.effectsVolume / 10.0f);
    voiceOut = heldVolume(s.voiceVolume / 10.0f);
}

void gaAudioManager::applyVolumeSettings() {
    float m, g, v;
    readProfileVolumes(m, g, v);
    if (engine) {
        engine->setGroupVolumes(gaAudioGroup::kMusic, m);
        engine->setGroupVolumes(gaAudioGroup::kVoiceOver, v);
        // kAllButMusicAndVoice is every bit but 4 and 8, so the general volume covers menu sounds
        // as well as the game groups.
        engine->setGroupVolumes(gaAudioGroup::kAllButMusicAndVoice, g);
    }
    refreshVolumes();
}

void gaAudioManager::refreshVolumes() {
    readProfileVolumes(musicVolume, generalVolume, voiceOverVolume);
    // Ducking is cleared when voice-over is audible or there is no save. At voice-over 0,
    // duckFactor keeps its value, but getDuckMultiplier then returns 1 anyway.
    if (voiceOverVolume > 0.0f || !haveSave()) duckFactor = 1.0f;
    // The music then stops, starts or snaps to the new volume.
    reevaluateMusic();
}

// ---- hub line ----

elSSP<elAudio> gaAudioManager::playHubLine(const elAudioName& name, bool useProfile) {
    elSSP<elAudio> line;
    if (engine) engine->playSound(line, name, 0, 1.0f, 0.0f, nullptr, gaAudioGroup::kVoiceOver, nullptr);
    // The line is kept so that update can notice when it ends and undo the ducking.
    hubLine = line;
    hubLinePaused = false;
    if (!hubLine) return line;
    const bool profile = useProfile && haveSave();
    // Nothing is ducked when the profile is used (useProfile and a loaded save) and its voice step
    // is 0.
    if (!profile || voiceOverStep() > 0) {
        duckFactor = kDuck;
        if (music) {
            // Example with kDuck 0.25, profile in use, musicVolume 0.8 and audible voice-over:
            // faderA goes to 0.2. Without the profile, faderA goes to 1 if voiceOverVolume is 0,
            // else 0.25, and faderB goes to the multiplier.
            const float a = profile ? musicVolume * getDuckMultiplier()
                                    : (voiceOverVolume == 0.0f ? 1.0f : kDuck);
            faderA.fadeTo(a, kMusicFade);
            faderB.fadeTo(profile ? musicVolume * getDuckMultiplier() : getDuckMultiplier(), kMusicFade);
        }
        if (engine) engine->fadeGroups(gaAudioGroup::kAllButMusicAndVoice, generalVolume * getDuckMultiplier(), kMusicFade);
    }
    return line;
}

void gaAudioManager::pauseHubLine() {
    // Only a line that is playing is marked paused. Without the mark, update would take the paused
    // line for a finished one and lift the ducking.
    if (hubLine && hubLine->isPlaying()) {
        hubLine->pause();
        hubLinePaused = true;
    }
}

void gaAudioManager::resumeAfterPause() {
    restoreMusicVolume(kMusicFade);
    if (hubLine && hubLinePaused) hubLine->play();
    // hubLinePaused is cleared whether or not a line was replayed.
    hubLinePaused = false;
    musicStarted = true;
    fadeVolume(generalVolume, kPauseFade, gaAudioGroup::kGame);
}

void gaAudioManager::releaseLevelAudio() {
    releaseMusic();
    hubLine.reset();
    hubLinePaused = false;
    duckFactor = 1.0f;
    jukebox.clear();
    // With the count at 0, any resume after this does nothing until a new pause.
    pauseCount = 0;
}

void gaAudioManager::addUpdateHook(void* argument, UpdateHook hook) {
    // The same argument and function pair is added only once.
    for (const auto& h : updateHooks)
        if (h.first == argument && h.second == hook) return;
    updateHooks.emplace_back(argument, hook);
}

void gaAudioManager::removeUpdateHook(void* argument, UpdateHook hook) {
    for (auto it = updateHooks.begin(); it != updateHooks.end(); ++it)
        if (it->first == argument && it->second == hook) {
            // Only the first match is erased; add keeps pairs unique, so it is the only one.
            updateHooks.erase(it);
            return;
        }
}

void gaAudioManager::update(bool withHooks) {
    ++updates;
    const float real = gaAudioGameLink().realStepTime();
    // A hub line that is neither paused nor playing has ended. Ducking is lifted: both faders and
    // the music group go back to musicVolume, and the game groups go back to generalVolume.
    if (hubLine && !hubLinePaused && !hubLine->isPlaying()) {
        hubLine.reset();
        duckFactor = 1.0f;
        if (music) {
            faderA.fadeTo(musicVolume, kMusicFade);
            faderB.fadeTo(musicVolume, kMusicFade);
            if (engine) engine->fadeGroups(gaAudioGroup::kMusic, musicVolume, kMusicFade);
        }
        fadeVolume(generalVolume, kMusicFade, gaAudioGroup::kGame);
    }
    // faderB steps even without music. Both faders use the step time before the time scale.
    faderB.step(real);
    if (music) {
        faderA.step(real);
        if (music->isPlaying()) {
            ++playingFrames;
            // Once the track has answered playing for kPlayedFrames (3) updates, the run of
            // failures is cleared.
            if (playingFrames >= kPlayedFrames) failedTracks = 0;
        }
        if (musicRequested && currentTrack.isValid() && musicStarted && !music->isPlaying()) {
            // The track ended, or could not play at all. At most one next track a
            // frame; when every track of the playlist failed in a row the music stops
            // until the next playMusic.
            if (playingFrames < kPlayedFrames) ++failedTracks;
            // Example: a 4-track playlist whose tracks each stop within 3 frames reaches
            // failedTracks 4, and the manager stops requesting music. An empty playlist still
            // allows 1 try.
            if (failedTracks >= std::max<size_t>(jukebox.tracks.size(), 1)) {
                musicRequested = false;
            } else {
                startTrack(jukebox.nextTrack(), true, true);
                musicRequested = true;
            }
        }
    }
    if (!withHooks) return;
    // Hooks may remove themselves: walk a copy.
    std::vector<std::pair<void*, UpdateHook>> hooks = updateHooks;
    for (const auto& h : hooks) h.second(h.first);
}
