#include "game/camera/camerafly.h"

#include "game/camera/cameraflow.h"

void gaCameraFly::setActive(bool on) {
    gaCamera::setActive(on);
    flyCam.active = on;
}

void gaCameraFly::update(gaCameraPlayer* player, bool fixedStep) {
    gaCamera::update(player, fixedStep);
    if (!enabled) return;
    flyCam.update(gaCameraFlow::get().unscaledFrameTime, true, nullptr, false);
    transform = flyCam.transform;
    // The position and heading go to the debug text once the device draws it.
}

void gaCameraFly::copyStateFrom(const gaCamera& other) {
    gaCamera::copyStateFrom(other);
    flyCam.transform = transform;
}

void gaCameraFly::setTransform(const elMatrix43& m) {
    gaCamera::setTransform(m);
    flyCam.transform = m;
}
