#pragma once
// gaCameraAnimPath: a scripted camera move authored as an animation.
//
// The animation's nodes carry the camera ("anim_camera"), its target
// ("anim_target") and a depth-of-field node ("dof"); the target's and the dof
// node's scales encode screen fades, holds, the field of view and the depth
// of field. Frames run at 30 per second.

#include <cstdint>
#include <string>

#include "engine/core/math/matrix43.h"

class gaCameraAnimPath {
public:
    // False when the animation does not exist; the path then keeps no nodes.
    bool load(const char* name, bool loop);
    // Evaluates the path at frame x: fades (with the fade flag), hold,
    // camera transform, FOV and depth of field (with its flag).
    void sample(float frame, bool fade, bool depthOfField);
    // Seconds the fade that starts at frame x (target x scale b) should take.
    float findFadeTime(float frame, float scaleX) const;
    bool isLoaded() const { return loaded; }

    std::string name;
    bool loaded = false;
    int32_t frameCount = 0;
    float lengthSeconds = 0.0f;
    int32_t cameraNode = -1;
    int32_t targetNode = -1;
    int32_t dofNode = -1;
    bool loop = false;
    elMatrix43 cameraTransform;
    float fov = 60.0f;
    // -1 fading to black, 0 to clear, 1 to white.
    int32_t fadeMode = 0;
    bool hold = false;
    bool depthOfFieldOn = false;
    float focal = 10.0f;
    float nearRange = 1.0f;
    float farRange = 20.0f;
    float farLimit = 0.8f;
    float confusionScale = 4.0f;
    float bias = 0.3f;
    float fadeTime = 0.0f;
    float fadeLevel = 0.0f;

private:
    elVec3 targetScale(float frame) const;
};
