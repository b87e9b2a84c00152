// The effects side's makers for the level environment's shared systems, the
// steam vents' system, the snow field's volumes and the cars' sparks, and the
// one call that installs them all with the services they use.
#pragma once

#include "game/level/levelparticles.h"

// The level system of a kind (null for a kind the effects side does not make).
gaLevelParticleSystem* gaMakeLevelParticleSystem(gaLevelParticleKind kind);
// A scripted emitter shown in the player views.
gaLevelEmitter* gaMakeLevelEmitter(const char* script);

// Puts every maker and service in place.
void gaInstallEffects();
