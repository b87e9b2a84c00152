/*
 * Sets the 3D kind and order 18, releases its counted references on destruction, and sets every
 * animation clock.
 */
#include "engine/visual/visual3d.h"

elVisual3d::elVisual3d() {
    kind = kVisualKind3d;
    renderOrder = 18;
}

elVisual3d::~elVisual3d() {
    skeleton.reset();
    shadow.reset();
    model.reset();
    materialOverride.reset();
    second.reset();
}

void elVisual3d::setAnimFrame(float frame) {
    if (frame < 0) frame = 0;
    for (float& c : clocks) c = frame;
}
