// gaVisualController: fades, scales, moves and colour changes of groups of 2D
// visuals and UI items. Owners register their visuals and items as targets
// under mask bits, start tweens addressed by a target mask and call update
// once per frame; one tween drives every target it addresses.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"

class elVisual2d;
class elUIItem;

class gaVisualController {
public:
    enum Channel : uint32_t { kAlpha = 1, kScale = 2, kPosition = 4, kColour = 8, kAllChannels = 15 };
    enum TargetKind : int32_t { kVisual = 0, kItem = 1 };

    struct Target {
        uint32_t mask = 0;
        int32_t kind = kVisual;
        void* object = nullptr;  // not counted: owners keep targets alive
        // Non-zero for the record a single-object tween added for itself.
        uint32_t ownerSerial = 0;
    };

    struct Tween {
        float alpha = 0, alphaFrom = 0, alphaTo = 0, alphaProgress = 0, alphaDuration = 0;
        elVec2 scale{0, 0}, scaleFrom{0, 0}, scaleTo{0, 0};
        float scaleProgress = 0, scaleDuration = 0;
        elVec2 position{0, 0}, positionFrom{0, 0}, positionTo{0, 0};
        float positionProgress = 0, positionDuration = 0;
        bool positionComputeOnly = false;
        elColour colour{1, 1, 1, 1}, colourFrom{1, 1, 1, 1}, colourTo{1, 1, 1, 1};
        float colourProgress = 0, colourDuration = 0;
        uint32_t channelMask = kAllChannels;
        uint32_t targetMask = 0xFFFFFFFFu;
        uint32_t activeChannels = 0;
        uint32_t finishedChannels = 0;
        // The serial of the target record added for this tween alone; 0 none.
        uint32_t ownedTarget = 0;
    };

    gaVisualController() = default;
    virtual ~gaVisualController() = default;

    void reset();
    void clear();
    void addTarget(uint32_t mask, elVisual2d* visual) { targets.push_back(Target{mask, kVisual, visual, 0}); }
    void addTarget(uint32_t mask, elUIItem* item) { targets.push_back(Target{mask, kItem, item, 0}); }

    void addTween(uint32_t channels, uint32_t targetMask, float alphaFrom, float alphaTo, float alphaDuration,
                  float scaleDuration, float positionDuration, float colourDuration, const elVec2& scaleFrom,
                  const elVec2& scaleTo, const elVec2& positionFrom, const elVec2& positionTo,
                  const elColour& colourFrom, const elColour& colourTo);
    void addFade(uint32_t targetMask, float from, float to, float duration);
    void addScale(uint32_t targetMask, float duration, float fromX, float fromY, float toX, float toY);
    void addMove(uint32_t targetMask, float duration, float fromX, float fromY, float toX, float toY);
    void addColour(uint32_t targetMask, float duration, const elColour& from, const elColour& to);
    void addTweenForVisual(const Tween& tween, elVisual2d* visual);
    void addTweenForItem(const Tween& tween, elUIItem* item);

    // Advances every tween by the frame's unscaled step time.
    void update();
    void update(float dt);
    void stopTweens();
    bool isTargetAnimating(uint32_t mask) const;
    bool hasTweenFlags(uint32_t mask) const;

    std::vector<Target> targets;
    std::vector<Tween> tweens;

private:
    void addOwned(const Tween& tween, int32_t kind, void* object);
    void apply(const Tween& t, uint32_t channel);
    uint32_t nextSerial = 0;
};
