/*
 * Sets the kind and render order of decal, glow and light visuals; setTarget also marks the decal
 * changed.
 */
#include "engine/visual/visualkinds.h"

elVisualDecal::elVisualDecal() {
    kind = kVisualKindDecal;
    renderOrder = 20;
}

elVisualDecal::~elVisualDecal() = default;

void elVisualDecal::setTarget(elSSPBase* t) {
    changed = 1;
    target = t;
    markDirty();
}

elVisualGlow::elVisualGlow() {
    kind = kVisualKindGlow;
    renderOrder = 20;
}

elVisualLight::elVisualLight() {
    kind = kVisualKindLight;
    renderOrder = 17;
}
