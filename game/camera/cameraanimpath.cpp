/*
 * Drives a scripted camera from an animation through gaCameraFlow. load finds the camera, target
 * and dof node indices by name. sample, given a frame number, reads the target node's axis lengths
 * as control channels: x picks the screen fade (0.9 or less dark, 1.1 or more white), y latches a
 * hold that freezes the camera, and z is the FOV. The dof node's scales and its distance from the
 * camera give the depth of field. findFadeTime looks ahead along the x channel to time each fade.
 */
#include "game/camera/cameraanimpath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math/curve.h"
#include "game/camera/cameraflow.h"

namespace {
constexpr float kFramesPerSecond = 30.0f;
constexpr float kFarthest = 200000.0f;
}  // namespace

bool gaCameraAnimPath::load(const char* animation, bool looping) {
    gaCameraFlow& flow = gaCameraFlow::get();
    loaded = false;
    frameCount = 0;
    lengthSeconds = 0.0f;
    cameraNode = targetNode = dofNode = -1;
    // Every result field is cleared first, so a failed load leaves loaded false and all node
    // indices at −1.
    if (!animation || !flow.animationExists(animation)) return false;
    loop = looping;
    name = animation;
    std::vector<std::string> nodes;
    if (!flow.getAnimationInfo(animation, frameCount, lengthSeconds, nodes)) return false;
    // When several nodes match, the last one wins.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].find("anim_camera") != std::string::npos) cameraNode = int32_t(i);
        if (nodes[i].find("anim_target") != std::string::npos) targetNode = int32_t(i);
        if (nodes[i] == "dof") dofNode = int32_t(i);
    }
    loaded = true;
    return true;
}

elVec3 gaCameraAnimPath::targetScale(float frame) const {
    // Without a target node the scales are neutral: no fade, no FOV.
    if (targetNode < 0) return elVec3(1, 1, 1);
    return gaCameraFlow::get().sampleAnimationNode(name.c_str(), targetNode, frame, loop).getAxisLengths();
}

float gaCameraAnimPath::findFadeTime(float frame, float b) const {
    for (int c = 1; c <= 90; ++c) {
        const float s = targetScale(frame + float(c)).x;
        // Looks up to 90 frames ahead for the x scale to leave the band it started in. Found at c
        // = 21, it gives (20 × 0.5 − 4) / 30 = 0.2 s; found at c ≤ 9, it gives zero or less.
        if ((b <= 0.9f && s > 0.9f) || (b >= 1.1f && s < 1.1f)) return (float(c - 1) * 0.5f - 4.0f) / kFramesPerSecond;
    }
    // With no crossing within 90 frames the fade takes a short 0.01 s.
    return 0.01f;
}

void gaCameraAnimPath::sample(float x, bool fade, bool depthOfField) {
    if (!loaded) return;
    gaCameraFlow& flow = gaCameraFlow::get();
    // A non-looping frame past frameCount is pulled back to the last frame, frameCount − 1; a
    // frame equal to frameCount is left as it is.
    if (!loop && x > float(frameCount)) x = float(frameCount - 1);
    const elVec3 scale = targetScale(x);

    // While the pause holds the view dark the path leaves the screen fade alone.
    if (fade && !flow.screenFadeHeld && !std::isnan(scale.x)) {
        if (scale.x <= 0.9f) {
            // fadeMode changes only on entering a band, so the look-ahead runs once per fade
            // rather than every frame.
            if (fadeMode != -1) {
                fadeMode = -1;
                fadeTime = findFadeTime(x, scale.x);
            }
            // Before frame 1 the level is set straight to its target, so a path that opens dark or
            // white starts that way.
            if (x < 1.0f) fadeLevel = -1.0f;
        } else if (scale.x >= 1.1f) {
            if (fadeMode != 1) {
                fadeMode = 1;
                fadeTime = findFadeTime(x, scale.x);
            }
            if (x < 1.0f) fadeLevel = 1.0f;
        } else {
            fadeMode = 0;
        }
        // A fade held for under ten frames gets no time: the level jumps to its target.
        if (fadeTime > 0.0f)
            approachValue(fadeLevel, float(fadeMode), flow.scaledFrameTime / fadeTime);
        else
            fadeLevel = float(fadeMode);
        flow.setPathFade(fadeLevel);
    }

    if (!std::isnan(scale.y)) {
        // The hold has hysteresis: it turns on at y ≥ 1.1 and off only at y ≤ 1.0, and between
        // those it keeps its state.
        if (scale.y >= 1.1f && !hold)
            hold = true;
        else if (scale.y <= 1.0f && hold)
            hold = false;
    }
    if (hold) return;

    if (cameraNode >= 0) {
        cameraTransform = flow.sampleAnimationNode(name.c_str(), cameraNode, x, loop);
        // The sampled forward row is negated to give the camera's look direction, then the matrix
        // is orthonormalised.
        cameraTransform.row[2] = -cameraTransform.row[2];
        cameraTransform.orthonormalise();
    }
    // Only a believable angle of view is taken.
    if (scale.z > 1.0f && scale.z <= 179.0f) fov = scale.z;

    if (depthOfField && dofNode >= 0) {
        const elMatrix43 dof = flow.sampleAnimationNode(name.c_str(), dofNode, x, loop);
        const elVec3 ds = dof.getAxisLengths();
        const float d = elVec3::distance(cameraTransform.row[3], dof.row[3]);
        // The focal distance is the camera-to-dof-node distance, kept in 0..200000 and 0 when not
        // finite. The dof node's z and x scales set how far the near and far ranges reach either
        // side of it; for example, focal 10 with z scale 4 gives near 8.
        focal = std::isfinite(d) ? std::clamp(d, 0.0f, kFarthest) : 0.0f;
        if (!std::isnan(ds.z)) nearRange = std::clamp(focal - ds.z * 0.5f, 0.0f, focal);
        if (!std::isnan(ds.x)) farRange = std::clamp(focal + ds.x * 0.5f, focal, kFarthest);
        // The y scale switches depth of field with hysteresis: on at 2 or more, off at 1 or less.
        if (ds.y >= 2.0f)
            depthOfFieldOn = true;
        else if (ds.y <= 1.0f)
            depthOfFieldOn = false;
        flow.setPathDepthOfField(depthOfFieldOn, focal, nearRange, farRange, farLimit, confusionScale, bias);
    }
}
