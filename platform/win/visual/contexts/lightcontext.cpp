/*
 * Copies a light visual's settings each frame into the half of `halves` picked by the frame's low
 * bit, so one half can be read while the other is written.
 */
#include "platform/win/visual/contexts/lightcontext.h"

namespace {
void copy3(float out[3], const elVec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
}  // namespace

bool wsLightContext::syncFrame(uint32_t frame, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) {
    // With no light there is nothing to copy, yet the sync still reports success.
    if (!light) return true;
    Half& h = halves[frame & 1];
    h.type = light->lightType;
    copy3(h.position, light->position);
    copy3(h.direction, light->direction);
    copy3(h.vector, light->vector);
    h.pair1[0] = light->pair1[0];
    h.pair1[1] = light->pair1[1];
    h.pair2[0] = light->pair2[0];
    h.pair2[1] = light->pair2[1];
    for (int i = 0; i < 4; ++i) h.colour[i] = light->colour[i];
    h.value = light->value;
    return true;
}
