#pragma once
// A positional sound of a special event (the jet's engines, the rolling and
// hitting snowballs, the helicopter's rotor): an emitter handed to the level's
// sound manager, which owns it, moves its sound every frame and deletes it when
// the level goes. The event keeps a handle that finds the emitter again only
// while that same manager still holds it, so an event outliving its level never
// touches a deleted emitter.
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"

class gaSoundEmitter;
class gaSoundManager;

class gaEventSound {
public:
    // Loads the wave-batch sound and makes its emitter at `at` with the
    // distances; `looped` plays it round, `active` leaves it switched on.
    // False without a level sound manager (nothing is made then).
    bool create(const char* name, float minDistance, float maxDistance, bool looped, bool active, const elVec3& at);
    // Lets go of the emitter; the sound manager keeps and deletes it.
    void forget();
    // The emitter while the level's sound manager holds it, else null.
    gaSoundEmitter* emitter() const;
    // Switched on and its sound started from the beginning.
    void start();
    // Switched off and its sound stopped.
    void stop();
    // Switched on or off without starting or stopping anything else.
    void setOn(bool on);
    bool isOn() const;
    void place(const elVec3& at);

private:
    gaSoundEmitter* m_emitter = nullptr;
    gaSoundManager* m_manager = nullptr;
};

// A sound played once by wave-batch name at the profile's effects volume, in
// no audio group (as the duel's other sounds); null without a sound engine.
elSSP<elAudio> gaPlayEventSound(const char* name);
// Loads a wave-batch sound ahead of its first use.
void gaPreloadEventSound(const char* name);
