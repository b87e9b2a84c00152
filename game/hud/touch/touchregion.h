#pragma once
// gaTouchRegion: a screen rectangle a finger can claim, with up to three
// sprites; and the set of regions one owner steps together, handing each of
// the five touch points to at most one region, following held fingers,
// telling short taps from long holds and counting quick multi-finger taps.
#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/touch/touchrect.h"

class elInputDeviceTouch;
class gaView;

class gaTouchRegion {
public:
    // A release this soon after the claim is a tap; a hold this long is reported once.
    static constexpr float kTapSeconds = 0.2f;
    // A tapped region is fully released this long after the tap.
    static constexpr float kTapReleaseSeconds = 0.1f;

    enum State : int32_t { Free = 0, Held = 1 };
    enum Event : int32_t { None = 0, Tap = 1, LongHold = 2 };

    gaTouchRegion();

    void setRect(const elVec2& centre, const elVec2& halfSize);
    // Free again: no finger, no event, timers idle, highlight hidden.
    void releaseRegion();
    // Takes the three sprites out of the view and drops them.
    void destroySprites(gaView* view);
    bool held() const { return state == Held; }

    touchRect rect{-1.0f, -1.0f, -1.0f, -1.0f};
    elVec2 centre{-1.0f, -1.0f};
    elVec2 halfSize{0.0f, 0.0f};
    elVec2 givenCentre{0.0f, 0.0f};
    elVec2 givenHalfSize{0.0f, 0.0f};
    int32_t state = Free;
    int32_t event = None;
    int32_t touch = -1;
    float holdTime = 0.0f;
    elVec2 startPos{0.0f, 0.0f};
    elVec2 pos{0.0f, 0.0f};
    elVec2 prevPos{0.0f, 0.0f};
    uint8_t keepWhenOutside = 1;
    elSSP<elVisual2d> highlightSprite;
    elSSP<elVisual2d> addSprite;
    elSSP<elVisual2d> alphaSprite;
    elVec2 homePos[4] = {};
    uint8_t tapDetect = 0;
    const char* debugName = nullptr;
    int32_t priority = 3;
    float releaseTimer = -1.0f;
    uint8_t enabled = 1;
};

// The owner's side of the regions: the list in claim order, the per-touch tap
// timers and the three-finger pause flag of the last step.
class gaTouchRegionSet {
public:
    static constexpr int32_t kTouches = 5;

    // Appends a region and keeps the list stable-sorted by priority; null is ignored.
    void registerRegion(gaTouchRegion* region);

    std::vector<gaTouchRegion*> regionList;
    float tapTimers[kTouches] = {0, 0, 0, 0, 0};
    uint8_t multiTapPause = 0;
};

// One step of the owner's regions over the touch device, with t the real step
// time. Three fingers tapped together raise the owner's pause flag; four ask
// the game for a restart (which it refuses in hot-seat play or when restarts
// are not allowed). Nothing happens without a device.
void updateTouchRegions(gaTouchRegionSet& owner, elInputDeviceTouch* touch, float t);
