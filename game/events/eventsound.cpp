/*
 * Wraps one sound-manager emitter per event sound behind a handle that is checked again on every
 * use, plus free helpers for one-shot and preloaded sounds. create hands a new emitter to the
 * manager and records both. Every other method goes through emitter, which answers null once the
 * manager instance has changed or no longer lists the emitter, so each call then quietly does
 * nothing.
 */
#include "game/events/eventsound.h"

#include <algorithm>

#include "engine/audio/audiomanager.h"
#include "game/audio/soundemitter.h"
#include "game/audio/soundmanager.h"
#include "game/save/savegame.h"

bool gaEventSound::create(const char* name, float minDistance, float maxDistance, bool looped, bool active,
                          const elVec3& at) {
    // Only the handle is dropped; an emitter from an earlier create stays with its manager.
    forget();
    gaSoundManager* sounds = gaSoundManager::instance();
    if (!sounds || !name || !*name) return false;
    gaPreloadEventSound(name);
    // The manager takes the emitter, so it is not deleted here; a failed create leaves the handle
    // empty.
    auto* e = new gaSoundEmitter(elAudioName(name), minDistance, maxDistance, at, looped, false);
    e->enabled = active;
    sounds->addEmitter(e);
    m_emitter = e;
    m_manager = sounds;
    return true;
}

void gaEventSound::forget() {
    m_emitter = nullptr;
    m_manager = nullptr;
}

gaSoundEmitter* gaEventSound::emitter() const {
    if (!m_emitter || m_manager != gaSoundManager::instance()) return nullptr;
    const std::vector<gaSoundEmitter*>& held = m_manager->emitters;
    return std::find(held.begin(), held.end(), m_emitter) != held.end() ? m_emitter : nullptr;
}

void gaEventSound::start() {
    gaSoundEmitter* e = emitter();
    if (!e) return;
    e->enabled = true;
    // Enabling alone starts nothing while the emitter counts itself playing.
    if (e->sound) {
        e->sound->stop();
        e->sound->play();
    }
    e->playing = true;
}

void gaEventSound::stop() {
    gaSoundEmitter* e = emitter();
    if (!e) return;
    e->enabled = false;
    e->stopIfPlaying();
}

void gaEventSound::setOn(bool on) {
    if (gaSoundEmitter* e = emitter()) e->enabled = on;
}

bool gaEventSound::isOn() const {
    const gaSoundEmitter* e = emitter();
    return e && e->enabled;
}

void gaEventSound::place(const elVec3& at) {
    if (gaSoundEmitter* e = emitter()) e->position = at;
}

elSSP<elAudio> gaPlayEventSound(const char* name) {
    elSSP<elAudio> sound;
    elAudioManager* engine = elAudioManager::instance();
    if (!engine || !name || !*name) return sound;
    const gaSaveGame* save = gaSaveGame::instance();
    // Without a save game the effects volume defaults to full.
    const float volume = save ? save->settings.effectsVolumeScale : 1.0f;
    engine->preloadSound(elAudioName(name));
    engine->playSound(sound, elAudioName(name), 0, volume, 0.0f, nullptr, 0, nullptr);
    return sound;
}

void gaPreloadEventSound(const char* name) {
    if (elAudioManager* engine = elAudioManager::instance()) engine->preloadSound(elAudioName(name));
}
