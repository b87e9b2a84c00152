/*
 * Gives custom meshes order 170 and particles order 180; a particle visual releases its particle
 * system when destroyed.
 */
#include "engine/visual/visualcustom.h"

elVisualCustomBase::elVisualCustomBase() {
    kind = kVisualKindCustom;
    renderOrder = 170;
}

elVisualCustomBase::~elVisualCustomBase() = default;

elVisualCustom::elVisualCustom() = default;

elVisualParticle::elVisualParticle() {
    kind = kVisualKindParticle;
    renderOrder = 180;
}

elVisualParticle::~elVisualParticle() { particleSystem.reset(); }
