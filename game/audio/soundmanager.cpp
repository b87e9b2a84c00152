/*
 * Runs the level's race audio every frame through an update hook registered on the game audio
 * manager. Each frame it moves the listeners to the player cameras, drives the first player's car
 * audio, steps every added emitter, and fades looping push-challenge sounds toward the nearest
 * reported source. It also keeps fixed pools of reusable voices for short repeated shots and plays
 * one-shot and impact sounds. The hook is added by createCarAudio, so frames reach update only
 * after it runs. release tears everything down once and unhooks, and the destructor calls it.
 */
#include "game/audio/soundmanager.h"

#include <algorithm>

#include "engine/audio/audiomanager.h"
#include "engine/core/math/random.h"
#include "game/audio/audiomanager.h"
#include "game/audio/drivingsounds.h"
#include "game/audio/levelsoundlink.h"
#include "game/audio/soundemitter.h"
#include "game/audio/voeventmanager.h"

// Each row gives a sound name, its number of voices and the positional flag passed to createSound.
// Pools 0 and 1 share a name but have 2 and 3 voices.
const gaSoundPoolDef gaSoundManager::kPoolTable[kPools] = {
    {"UI/MenuNav/Tally_Blit", 2, 0},
    {"UI/MenuNav/Tally_Blit", 3, 0},
    {"Misc/Launcher/CarLauncher", 1, 0},
    {"driving/exhaustFlame", 2, 0},
};

// Rows are push slots and columns are gaSurfaceCategory values: 0 tarmac, 1 gravel, 2 ice.
const char* const gaSoundManager::kPushKeys[kPushSlots][kCategories] = {
    {"NONE", "NONE", "NONE"},
    {"pushWoodTarmac", "pushWoodGravel", "pushWoodIce"},
    {"pushMetalTarmac", "pushMetalGravel", "pushMetalIce"},
    {"pushRubberTarmac", "pushRubberGravel", "pushRubberIce"},
    {"pushPlasticTarmac", "pushPlasticGravel", "pushPlasticIce"},
};

gaSoundManager* gaSoundManager::create() {
    if (!s_self) s_self = new gaSoundManager();
    return s_self;
}

void gaSoundManager::destroy() {
    delete s_self;
    s_self = nullptr;
}

// Both managers are read once here; every method checks them for null before use.
gaSoundManager::gaSoundManager() : gameAudio(gaAudioManager::instance()), audio(elAudioManager::instance()) {}

gaSoundManager::~gaSoundManager() {
    release();
    // s_self is cleared only when it points at this object.
    if (s_self == this) s_self = nullptr;
}

void gaSoundManager::createCarAudio() {
    gaLevelSoundLink& link = gaLevelSoundLinkGet();
    if (emitters.capacity() < 10) emitters.reserve(10);
    gaDrivingSounds::instance();
    // The count is held to 1..4, so a view count of 0 gives 1 listener and 6 gives 4.
    if (audio) audio->setListenerCount(static_cast<uint32_t>(std::clamp(link.viewCount(), 1, 4)));
    carAudio = elSSP<gaCarAudio>(new gaCarAudio());
    carAudio->load(link.firstPlayerCar());
    for (int32_t p = 0; p < kPools; ++p) {
        // Pools filled by an earlier call are kept, so calling again adds no voices.
        if (!pools[p].empty()) continue;
        pools[p].reserve(static_cast<size_t>(kPoolTable[p].voices));
        for (int32_t v = 0; v < kPoolTable[p].voices; ++v) {
            elSSP<elAudio> sound;
            // Without an audio manager, empty handles are stored; playPooledSound skips them.
            if (audio) audio->createSound(sound, elAudioName(kPoolTable[p].name), kPoolTable[p].positional, 0);
            pools[p].push_back(sound);
        }
    }
    // Only push challenges get the 3 × 5 grid. Each found sound is looped and starts silent, and
    // slots whose key has no record keep an empty handle.
    if (link.eventType() == kPushChallenge) {
        for (int32_t c = 0; c < kCategories; ++c) {
            nearest[c].assign(kPushSlots, NearestSource());
            for (int32_t slot = 0; slot < kPushSlots; ++slot) {
                const gaSoundRecord* record = gameAudio ? gameAudio->findSound(elAudioName(kPushKeys[slot][c])) : nullptr;
                if (!record || !audio) continue;
                NearestSource& n = nearest[c][static_cast<size_t>(slot)];
                audio->createSound(n.sound, record->name, 1, record->groupMask);
                if (n.sound) {
                    n.sound->looped = true;
                    for (float& v : n.sound->volume) v = 0.0f;
                }
            }
        }
    }
    gaDrivingSounds::instance()->preloadAll();
    if (audio) audio->prepareAll();
    if (gameAudio) gameAudio->addUpdateHook(this, &gaSoundManager::updateCallback);
}

void gaSoundManager::updateCallback(void* self) { static_cast<gaSoundManager*>(self)->update(); }

void gaSoundManager::update() {
    gaLevelSoundLink& link = gaLevelSoundLinkGet();
    // While a snapshot is shown, car audio is disabled with fadeLevel 1 and emitters are stopped.
    // Listeners and push fades are not updated. The first frame without a snapshot enables car
    // audio again.
    if (link.snapshotShown()) {
        if (carAudio && carAudio->enabled) {
            carAudio->enabled = false;
            carAudio->fadeLevel = 1.0f;
        }
        for (gaSoundEmitter* e : emitters) e->stopIfPlaying();
        return;
    }
    if (carAudio && !carAudio->enabled) carAudio->enabled = true;
    if (audio) {
        // Unlike the listener count above, this clamp allows 0 views, which moves no listener.
        const int32_t views = std::clamp(link.viewCount(), 0, 4);
        for (int32_t i = 0; i < views; ++i) {
            elMatrix43 transform;
            if (link.viewCamera(i, transform)) audio->setListener(static_cast<uint32_t>(i), transform);
        }
    }
    if (carAudio && carAudio->car) {
        carAudio->updateFade();
        if (carAudio->enabled) carAudio->updateEngine();
        if (carAudio->enabled) {
            carAudio->updateSurface();
            carAudio->updateTyres();
            carAudio->updateSkids();
        }
    }
    // The group volume is read once for all emitters: nothing in their step changes it.
    if (elAudioManager* engine = elAudioManager::instance()) {
        // With no emitters, the group volume is not read.
        const float group = emitters.empty() ? 0.0f : engine->getGroupVolume(gaSoundEmitter::kGroup);
        gaSoundEmitter::updateAll(emitters.data(), emitters.size(), *engine, group);
    }
    // Runs after the emitters and uses the distances that recordNearestSource reported since the
    // last frame.
    updateNearestSources();
}

void gaSoundManager::reset() {
    if (carAudio) carAudio->reset();
    if (gameAudio) {
        gameAudio->hubLine.reset();
        gameAudio->duckFactor = 1.0f;
    }
    for (std::vector<NearestSource>& category : nearest)
        for (NearestSource& n : category) {
            // Restoring kNone makes every slot fade out from zero on the next frame instead of
            // continuing an old fade.
            n.distanceSq = kNone;
            if (n.sound) {
                for (float& v : n.sound->volume) v = 0.0f;
                n.sound->stop();
            }
        }
}

void gaSoundManager::release() {
    // The guard lets the destructor follow an explicit release without a second teardown.
    if (m_released) return;
    m_released = true;
    if (gameAudio) gameAudio->removeUpdateHook(this, &gaSoundManager::updateCallback);
    // Emitters given to addEmitter are owned here and deleted.
    for (gaSoundEmitter* e : emitters) delete e;
    emitters.clear();
    for (std::vector<NearestSource>& category : nearest) {
        for (NearestSource& n : category)
            if (n.sound) n.sound->stop();
        category.clear();
    }
    carAudio = elSSP<gaCarAudio>();
    // The driving sound table goes too, so the next createCarAudio builds a new one.
    gaDrivingSounds::destroy();
    for (std::vector<elSSP<elAudio>>& pool : pools) pool.clear();
}

void gaSoundManager::addEmitter(gaSoundEmitter* emitter) {
    if (emitter) emitters.push_back(emitter);
}

void gaSoundManager::playPooledSound(int32_t player, const elVec3& position, int32_t pool, uint32_t groupMask,
                                     float volume) {
    if (pool < 0 || pool >= kPools) return;
    // Player -1 means a 2-D shot with no distance or player check. Otherwise the nearest listener
    // must be within kAudibleDistanceSq and the player must be a local one of the list.
    if (player != -1) {
        if (!audio || audio->nearestListener(position, nullptr) > kAudibleDistanceSq) return;
        gaLevelSoundLink& link = gaLevelSoundLinkGet();
        if (player < 0 || player >= link.playerCount() || !link.isPlayerLocal(player)) return;
    }
    // Takes the first idle voice and resets its volume, pitch, position and group, since a voice
    // keeps these from its last shot.
    for (elSSP<elAudio>& voice : pools[pool]) {
        if (!voice || voice->isPlaying()) continue;
        for (float& v : voice->volume) v = volume;
        voice->pitch = 0.0f;
        voice->position = position;
        voice->groupMask = groupMask;
        voice->play();
        return;
    }
    // Every voice busy: the shot is dropped, none is stolen.
}

void gaSoundManager::playPooledSound2d(int32_t pool, uint32_t groupMask, float volume) {
    playPooledSound(-1, elVec3(), pool, groupMask, volume);
}

void gaSoundManager::playOneShotAt(const elAudioName& name, const elVec3* position, bool randomPitch) {
    if (!audio || !position) return;
    if (audio->nearestListener(*position, nullptr) > kAudibleDistanceSq) return;
    float pitch = 0.0f;
    // Without randomPitch the pitch stays 0.
    if (randomPitch) pitch = elRandom::nextRange(randomState, -1.0f, 1.0f);
    // The volume is the general volume times the duck multiplier times the record's volume.
    // Unknown names play nothing.
    float volume = gameAudio ? gameAudio->generalVolume * gameAudio->getDuckMultiplier() : 1.0f;
    const gaSoundRecord* record = gameAudio ? gameAudio->findSound(name) : nullptr;
    if (!record) return;
    volume *= record->volume;
    elSSP<elAudio> sound;
    audio->playSound(sound, record->name, 1, volume, pitch, position, record->groupMask, nullptr);
}

void gaSoundManager::playImpactSound(int32_t kind, const elVec3* position, float speed) {
    float v = 1.0f;
    elAudioName name;
    // For a wall hit, speed picks the sound: 45 and up crush, 20 up major, 10 up minor2, below
    // that minor. For example, speed 25 picks major with event 10 and v = min(25/30, 1) ≈ 0.83,
    // which the two doublings make ≈ 3.33.
    if (kind == 1) {
        v = std::min(speed / 30.0f, 1.0f);
        int32_t entry = gaDrivingSounds::kCollisionWallMinor;
        int32_t event = 8;
        if (speed >= 45.0f) {
            entry = gaDrivingSounds::kCollisionWallCrush;
            event = 8;  // kept: a crush raises the minor impact's event
        } else if (speed >= 20.0f) {
            entry = gaDrivingSounds::kCollisionWallMajor;
            event = 10;
        } else if (speed >= 10.0f) {
            entry = gaDrivingSounds::kCollisionWallMinor2;
            event = 9;
        }
        name = gaDrivingSounds::instance()->name(entry);
        v *= 2.0f;
        // The voice event is raised before the audio check, so it fires even without an audio
        // manager.
        if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->triggerEvent(event);
        v *= 2.0f;
    }
    // Kept: car-on-car impacts (kind 0) choose no name and stay silent.
    const float pitch = elRandom::nextUnit(randomState) * 1.3f - 0.3f;
    if (!audio) return;
    const float general = gameAudio ? gameAudio->generalVolume : 1.0f;
    elSSP<elAudio> sound;
    audio->playSound(sound, name, 1, general * v, pitch, position, 32, nullptr);
}

void gaSoundManager::recordNearestSource(int32_t slot, const elVec3& position) {
    // Outside push challenges the lists are empty, so any slot is ignored. The row follows the
    // car's current surface, and the smallest squared distance since the last fade step wins. For
    // example, reports at 400 then 100 keep 100 and its position.
    if (gaLevelSoundLinkGet().eventType() != kPushChallenge || !audio) return;
    const int32_t surface = carAudio ? carAudio->surface : 0;
    std::vector<NearestSource>& list = nearest[gaSurfaceCategory(surface)];
    if (slot < 0 || static_cast<size_t>(slot) >= list.size()) return;
    const float d = audio->nearestListener(position, nullptr);
    NearestSource& n = list[static_cast<size_t>(slot)];
    if (d < n.distanceSq) {
        n.distanceSq = d;
        n.position = position;
    }
}

void gaSoundManager::updateNearestSources() {
    // Volume moves 3 per second. At the default 1/60 s a frame it changes by 0.05, so a fade from
    // 0 to full takes 20 frames.
    const float dt = gaLevelSoundLinkGet().frameSeconds();
    for (std::vector<NearestSource>& category : nearest)
        for (NearestSource& n : category) {
            if (n.sound) {
                // Channel 0 stands for the whole sound, since every channel is always written with
                // the same value.
                float v = n.sound->volume[0];
                if (n.distanceSq < kNone) {
                    if (!n.sound->isPlaying()) n.sound->play();
                    if (v < 1.0f) v = std::min(v + 3.0f * dt, 1.0f);
                    n.sound->position = n.position;
                    for (float& x : n.sound->volume) x = v;
                } else {
                    v -= 3.0f * dt;
                    if (v <= 0.0f) {
                        n.sound->stop();
                        for (float& x : n.sound->volume) x = 0.0f;
                    } else {
                        for (float& x : n.sound->volume) x = v;
                    }
                }
            }
            // Cleared every frame, so a slot stays audible only while it is reported each frame.
            n.distanceSq = kNone;
        }
}
