#include "game/audio/soundemitter.h"

#include "engine/audio/audiomanager.h"

namespace {
constexpr uint32_t kEmitterGroup = 6;
constexpr uint32_t kEmitterMask = 1u << kEmitterGroup;
}  // namespace

gaSoundEmitter::gaSoundEmitter(const elAudioName& name, float minDistance, float maxDistance, const elVec3& at,
                               bool looped, bool fade)
    : position(at),
      minDistanceSq(minDistance * minDistance),
      maxDistanceSq(maxDistance * maxDistance),
      ownFade(fade) {
    if (elAudioManager* engine = elAudioManager::instance()) engine->createSound(sound, name, 1, 0);
    if (sound) {
        sound->groupMask = kEmitterMask;
        sound->position = position;
        sound->looped = looped;
        // A self-fading source plays at the listener: no distance attenuation on top.
        sound->followListener = ownFade;
        for (float& v : sound->volume) v = 0.0f;
        if (!ownFade) {
            sound->minDistance = minDistance;
            sound->maxDistance = maxDistance;
            sound->dopplerScale = 2.5f;
        }
    }
    volume = 1.0f;
}

gaSoundEmitter::~gaSoundEmitter() {
    if (sound) sound->stop();
}

void gaSoundEmitter::stopIfPlaying() {
    if (sound && sound->isPlaying()) sound->stop();
}

void gaSoundEmitter::update() {
    elAudioManager* engine = elAudioManager::instance();
    if (!engine) return;
    update(*engine, engine->getGroupVolume(kEmitterGroup));
}

template <bool kGroupAudible>
inline void gaSoundEmitter::step(float g, float d) {
    if (!enabled) {
        if (sound) sound->stop();
        return;
    }
    const bool inside = d < maxDistanceSq;
    if (kGroupAudible && inside) {
        if (!playing) {
            if (sound) sound->play();
            playing = true;
        }
        if (!sound) return;
        if (ownFade) {
            // Kept: at the inner distance the group volume, just beyond it almost the
            // emitter's own volume (1.0), falling linearly in squared distance.
            float v = g;
            if (d > minDistanceSq) {
                const float span = maxDistanceSq - minDistanceSq;
                v = span > 0.0f ? volume * (1.0f - (d - minDistanceSq) / span) : 0.0f;
            }
            for (float& x : sound->volume) x = v;
        } else {
            sound->position = position;
            for (float& x : sound->volume) x = 1.0f;
        }
    } else if (playing) {
        if (sound) sound->stop();
        playing = false;
    }
}

void gaSoundEmitter::update(elAudioManager& engine, float g) {
    const float d = enabled ? engine.nearestListener(position, nullptr) : 0.0f;
    g > 0.0f ? step<true>(g, d) : step<false>(g, d);
}

void gaSoundEmitter::updateAll(gaSoundEmitter* const* emitters, size_t count, elAudioManager& engine, float g) {
    // The distances of a block of emitters in one engine call (a query without
    // side effects, so asking it for a disabled emitter too changes nothing).
    constexpr size_t kBlock = 64;
    elVec3 points[kBlock];
    float distances[kBlock];
    for (size_t first = 0; first < count; first += kBlock) {
        const size_t n = count - first < kBlock ? count - first : kBlock;
        for (size_t i = 0; i < n; ++i) points[i] = emitters[first + i]->position;
        engine.nearestListeners(points, n, distances);
        // Whether the group is heard is asked once, not once per emitter.
        if (g > 0.0f) {
            for (size_t i = 0; i < n; ++i) emitters[first + i]->step<true>(g, distances[i]);
        } else {
            for (size_t i = 0; i < n; ++i) emitters[first + i]->step<false>(g, distances[i]);
        }
    }
}
