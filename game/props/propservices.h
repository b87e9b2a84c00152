// What props need of the rest of the game, installed by the game's wiring
// (gaInstallPropWiring). Unset hooks do nothing, so props also live in tests and
// tools without a game.
#pragma once

#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class gaPropBase;
class gaVFXInstance;
class elRandomMT;

struct gaPropServices {
    // Seconds of the current sub-step.
    static inline float (*frameSeconds)() = nullptr;
    // The event type (the first goal's type), -1 without an event.
    static inline int32_t (*eventType)() = nullptr;
    // Scores a fixed points message for a player.
    static inline void (*scorePoints)(int32_t points, int32_t messageId, int32_t player) = nullptr;
    // The level has destructible scenery (smash points then use message 67).
    static inline bool (*hasDestructibles)() = nullptr;
    // Players as the precision bonus sees them: count, position of slot i.
    static inline int32_t (*playerCount)() = nullptr;
    static inline bool (*playerPosition)(int32_t slot, elVec3& out) = nullptr;
    // The precision bonus: a prop's squared distance to a player slot, and a prop going away.
    static inline void (*onPropDistance)(int32_t slot, gaPropBase* prop, float distanceSquared) = nullptr;
    static inline void (*onPropRemoved)(gaPropBase* prop) = nullptr;
    // The game's shared step generator word.
    static inline uint32_t* (*randomWord)() = nullptr;
    // The first player's position (remote detonation), false without one.
    static inline bool (*firstPlayerPosition)(elVec3& out) = nullptr;
    // The game's MT19937 generator.
    static inline elRandomMT* (*randomMT)() = nullptr;
    // Camera positions of the active views (at most `max`); the count written.
    static inline int32_t (*cameraPositions)(elVec3* out, int32_t max) = nullptr;
    // The forward direction of camera i of that list.
    static inline elVec3 (*cameraForward)(int32_t index) = nullptr;
    // A prop of a scraping material (the record's Material, not 0) in contact at a position.
    static inline void (*scrapeSource)(int32_t material, const elVec3& position) = nullptr;
    // Sounds of the audio table: a preload; a one-shot at a position (with or without a
    // random pitch); a looping sound at a position, kept by the caller (empty when the
    // entry is missing).
    static inline void (*preloadSound)(const elAudioName& name) = nullptr;
    static inline void (*playSound)(const elAudioName& name, const elVec3& position, bool randomPitch) = nullptr;
    static inline elSSP<elAudio> (*playLoop)(const elAudioName& name, const elVec3& position) = nullptr;
    // The current event's second name, "" without an event (it picks the impact sounds).
    static inline const char* (*eventName)() = nullptr;
    // Effects: an instance from "scripts/vfx/<script>" with its first setting 300,
    // entered in the level's effect list (which owns it) under `instanceName`, placed
    // at `at` and stopped; null without a level list or a safe script name. A pooled
    // effect of a kind at a transform. The level told that barrels (5) or mines (6) exist.
    static inline gaVFXInstance* (*makeVfx)(const char* script, const char* instanceName,
                                            const elMatrix43& at) = nullptr;
    static inline void (*startVfx)(gaVFXInstance* vfx, const elMatrix43& at) = nullptr;
    static inline void (*stopVfx)(gaVFXInstance* vfx) = nullptr;
    static inline void (*spawnPooledVfx)(int32_t kind, const elMatrix43& at) = nullptr;
    static inline void (*explosiveKindPresent)(int32_t kind) = nullptr;
    // The break particles of a prop of a particle kind at a transform.
    static inline void (*breakParticles)(gaPropBase* prop, int32_t kind, const elMatrix43& at) = nullptr;
    // The level-wide explosion (centre, inner and outer radius, strength).
    static inline void (*levelExplosion)(const elVec3& centre, float inner, float outer, float strength) = nullptr;
    // The length in frames of the animation of that name (0 when none).
    static inline float (*animationLength)(const char* name) = nullptr;
    // The destructible scenery's share of the level-wide explosion.
    static inline void (*explodeDestructibles)(const elVec3& centre, float inner, float outer, float strength) = nullptr;
    // A prop trigger for a trigger-driven prop (records of Type 1..3).
    static inline void (*makePropTrigger)(const char* entityName, gaPropBase* prop, const elMatrix43& transform) = nullptr;
};
