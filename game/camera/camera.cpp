/*
 * Holds the base camera's two timed values, the blend weight and the field of view, which
 * gaCamera::update advances by the step gaCameraStep picks. beginBlend and setActive drive the
 * weight, while setFov, blendFov and reset drive the FOV transition. setTransform keeps eye and
 * lookDirection in step with the transform's last two rows.
 */
#include "game/camera/camera.h"

#include "game/camera/cameraflow.h"

float gaCameraStep(bool fixedStep) {
    const gaCameraFlow& flow = gaCameraFlow::get();
    return fixedStep ? flow.fixedStep() : flow.scaledFrameTime;
}

// Smoothstep 3t² − 2t³: 0 at 0, 0.5 at 0.5, 1 at 1, with zero slope at both ends.
float gaSmoothStep(float t) { return (3.0f - 2.0f * t) * t * t; }

gaCamera::gaCamera(int32_t id) : id(id) {}

void gaCamera::beginBlend(float rate, bool smooth) {
    blendRate = rate;
    active = true;
    smoothBlend = smooth;
}

void gaCamera::setActive(bool on) {
    blendRate = 0.0f;
    active = on;
    weight = on ? 1.0f : 0.0f;
}

void gaCamera::reset() {
    fov = baseFov;
    smoothBlend = false;
    fovRate = fovTimeLeft = fovGoal = 0.0f;
}

void gaCamera::update(gaCameraPlayer*, bool fixedStep) {
    const float s = gaCameraStep(fixedStep);
    // The weight stops at either end. A fading camera (negative rate) that reaches 0 becomes
    // inactive, and a rising one stops at 1. For example, rate 2 at 1/60 s takes 30 steps from 0
    // to 1.
    if (blendRate != 0.0f) {
        weight += blendRate * s;
        if (weight <= 0.0f) {
            active = false;
            weight = 0.0f;
            blendRate = 0.0f;
        } else if (weight >= 1.0f) {
            weight = 1.0f;
            blendRate = 0.0f;
        }
    }
    if (fovTimeLeft > 0.0f) {
        fov += s * fovRate;
        // The time left runs on the scaled frame time even under a fixed step.
        fovTimeLeft -= gaCameraFlow::get().scaledFrameTime;
        if (fovTimeLeft <= 0.0f) {
            fov = fovGoal;
            fovTimeLeft = 0.0f;
            fovGoal = 0.0f;
        }
    }
}

void gaCamera::copyStateFrom(const gaCamera& other) {
    transform = other.transform;
    eye = other.eye;
    lookDirection = other.lookDirection;
    fov = other.fov;
}

void gaCamera::setTransform(const elMatrix43& m) {
    transform = m;
    eye = m.row[3];
    lookDirection = m.row[2];
}

void gaCamera::setFov(float degrees) {
    fov = degrees;
    fovRate = fovTimeLeft = fovGoal = 0.0f;
}

void gaCamera::blendFov(float goal, float time) {
    if (time > 0.0f) {
        fovRate = (goal - fov) / time;
        fovTimeLeft = time;
        fovGoal = goal;
    } else {
        fov = goal;
        fovRate = fovTimeLeft = 0.0f;
    }
}
