/*
 * Plays a loaded camera animation path. update steps frame toward targetFrame while finished is
 * clear, then samples the path at frame to get the camera transform, shifted by offset, and the
 * field of view. Call setPath before attach so endFrame and endTime use the loaded frame count.
 * Playback starts when finished is cleared; with loop set, frame returns to zero on reaching the
 * target.
 */
#include "game/camera/camerasplined.h"

#include <cmath>

#include "engine/core/math/curve.h"
#include "game/camera/cameraflow.h"

gaCameraSplined::gaCameraSplined() : gaCamera(gaCameraIdSplined) { gaCameraSplined::reset(); }

void gaCameraSplined::setPath(const char* name) {
    animation = name ? name : "";
    path.load(animation.c_str(), false);
}

// Compares the whole-frame part, so frame 12.7 with target 12 counts as the end.
bool gaCameraSplined::isAtEnd() const { return std::floor(frame) == targetFrame; }

void gaCameraSplined::reset() {
    gaCamera::reset();
    frame = 0.0f;
    finished = true;
    loop = false;
}

void gaCameraSplined::attach(gaCameraPlayer*) {
    if (!path.isLoaded()) return;
    endFrame = float(path.frameCount - 1);
    // Frames run at 30 per second, so a 61-frame path ends at frame 60, which is 2 s.
    endTime = endFrame / 30.0f;
}

void gaCameraSplined::update(gaCameraPlayer* player, bool fixedStep) {
    if (!active) return;
    gaCamera::update(player, fixedStep);
    gaCameraFlow& flow = gaCameraFlow::get();
    if (!finished) {
        // Half the animation rate.
        if (!flow.paused) approachValue(frame, targetFrame, 15.0f * flow.scaledFrameTime);
        if (std::floor(frame) == targetFrame) {
            if (loop)
                frame = 0.0f;
            else
                finished = true;
        }
    }
    if (path.isLoaded()) {
        path.sample(frame, false, true);
        transform = path.cameraTransform;
        transform.row[3] += offset;
        transform.orthonormalise();
        fov = path.fov;
    }
}
