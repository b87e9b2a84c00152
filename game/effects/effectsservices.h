// What the game particle systems need of the rest of the game, reached
// through one narrow place: the game's shared random word, the player views,
// the graphics device, players' transforms and the event set-up. Every
// service has a harmless answer when the game or device is absent (tests,
// tools).
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"

class elParticleSystem;
class elVisual;

namespace gaEffectsServices {

// The game object's shared generator word (a private word without a game).
uint32_t& gameRandom();
// Adds to every active player view and the second view; removes from all.
void addToViews(elVisual* visual);
void removeFromViews(elVisual* visual);
// Adds to or removes from the game's view 0 only.
void addToView0(elVisual* visual);
void removeFromView0(elVisual* visual);
void loadTextureSet(const char* name);
// Asks the graphics device for the visual's rendering context now.
void createContext(elVisual* visual);

// Installed by the game's start-up: the world transform of a player's car
// (false when the player is gone), the current event type and the event
// set-up's driver colour.
inline bool (*playerTransform)(int32_t player, elMatrix43& out) = nullptr;
inline int32_t (*eventType)() = nullptr;
inline int32_t (*driverColour)() = nullptr;

// Installed by the level loader: the race snapshots keep the particle systems
// of the cars, the scripted effects and the level's sets (only in event mode),
// and drop each when it goes. Without the hooks nothing is kept.
inline void (*registerWithSnapshots)(const elParticleSystem* system) = nullptr;
inline void (*unregisterFromSnapshots)(const elParticleSystem* system) = nullptr;
void snapshotRegister(const elParticleSystem* system);
void snapshotUnregister(const elParticleSystem* system);

}  // namespace gaEffectsServices
