/*
 * Steps a set of touch regions once per frame. The first loop ages each region's tap-release and
 * hold timers and keeps last step's position as prevPos; then each of the five touch points is
 * checked in turn for a begin, a hold and an end. A beginning touch goes to the first enabled free
 * region, in priority order, whose rectangle holds it. A held touch moves its region, or frees a
 * region that does not keep it once it leaves. An ending touch becomes a Tap when the region
 * detects taps and the press was short. Per-touch timers count fingers lifted together to raise
 * the pause flag or ask for a restart.
 */
#include "game/hud/touch/touchregion.h"

#include <algorithm>

#include "engine/input/inputdevicetouch.h"
#include "game/base/gameview.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/hudsprites.h"

namespace {
constexpr int32_t kPauseTapFingers = 3;
constexpr int32_t kRestartTapFingers = 4;

// A timer counts as a tap only while it runs (above zero) and is at most kTapSeconds, since zero
// means idle: a timer at 0.2 counts, one at 0.21 does not.
bool timing(float t) { return t > 0.0f && t <= gaTouchRegion::kTapSeconds; }
}  // namespace

// The highlight starts hidden and is shown only when a finger claims the region.
gaTouchRegion::gaTouchRegion() { gaHUDSprites::show(highlightSprite.get(), false); }

// The rectangle is normalised after it is built, so a negative half size gives the same region as
// its positive: centre (10,10) with half size (-4,2) gives left 6, right 14, top 8, bottom 12.
void gaTouchRegion::setRect(const elVec2& c, const elVec2& h) {
    givenCentre = c;
    givenHalfSize = h;
    rect = touchRect{c.x - h.x, c.x + h.x, c.y - h.y, c.y + h.y};
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    // The stored centre and half size are recomputed from the sorted edges, while givenCentre and
    // givenHalfSize keep the raw input.
    halfSize = elVec2((rect.right - rect.left) * 0.5f, (rect.bottom - rect.top) * 0.5f);
    centre = elVec2(rect.left + halfSize.x, rect.top + halfSize.y);
}

void gaTouchRegion::releaseRegion() {
    state = Free;
    event = None;
    touch = -1;
    holdTime = 0.0f;
    // -1 marks the release timer idle; updateTouchRegions runs it only while it is above -1.
    releaseTimer = -1.0f;
    gaHUDSprites::show(highlightSprite.get(), false);
}

void gaTouchRegion::destroySprites(gaView* view) {
    if (!view) return;
    // Each slot is reset even when it holds no sprite.
    for (elSSP<elVisual2d>* v : {&highlightSprite, &addSprite, &alphaSprite}) {
        if (*v) view->removeVisual(v->get());
        *v = elSSP<elVisual2d>();
    }
}

void gaTouchRegionSet::registerRegion(gaTouchRegion* region) {
    if (!region) return;
    regionList.push_back(region);
    // Lower priority values are tried first, and the stable sort keeps equal priorities in
    // registration order, so of two overlapping equal-priority regions the earlier registered one
    // wins a new touch.
    std::stable_sort(regionList.begin(), regionList.end(),
                     [](const gaTouchRegion* a, const gaTouchRegion* b) { return a->priority < b->priority; });
}

void updateTouchRegions(gaTouchRegionSet& owner, elInputDeviceTouch* device, float t) {
    // The pause flag lasts only for the step that raised it.
    owner.multiTapPause = 0;
    if (!device) return;
    int32_t taps = 0;

    for (gaTouchRegion* r : owner.regionList) {
        if (!r->enabled) continue;
        if (r->releaseTimer > -1.0f) {
            r->releaseTimer += t;
            if (r->releaseTimer == t) {
                // The step after a tap: free, while the timer runs on. Kept as
                // is: a finger that claims the region again within the timer is
                // released under the finger when it runs out.
                r->state = gaTouchRegion::Free;
                r->event = gaTouchRegion::None;
                r->holdTime = 0.0f;
                r->touch = -1;
            } else if (r->releaseTimer >= gaTouchRegion::kTapReleaseSeconds) {
                r->releaseRegion();
            }
        }
        r->prevPos = r->pos;
        // A nonzero holdTime means a tap-detecting region is being timed; past kTapSeconds the
        // timing stops and LongHold is set once, unless another event is already pending.
        if (r->holdTime != 0.0f) {
            r->holdTime += t;
            if (r->holdTime > gaTouchRegion::kTapSeconds) {
                r->holdTime = 0.0f;
                if (r->event == gaTouchRegion::None) r->event = gaTouchRegion::LongHold;
            }
        }
    }

    for (int32_t i = 0; i < gaTouchRegionSet::kTouches; ++i) {
        elVec2 p(0.0f, 0.0f);
        device->getTouchPosition(p, i);
        float& timer = owner.tapTimers[i];
        if (timer != 0.0f) {
            timer += t;
            // Once any timer runs past the tap window, all timers are cleared, so only fingers
            // that go down close together can be counted as one multi-finger tap.
            if (timer > gaTouchRegion::kTapSeconds) std::fill(owner.tapTimers, owner.tapTimers + 5, 0.0f);
        }
        if (device->touchBegan(i)) {
            // Starting at t rather than 0 keeps the timer nonzero, which is what marks it as
            // running.
            timer = t;
            for (gaTouchRegion* r : owner.regionList) {
                if (!r->enabled || r->state != gaTouchRegion::Free) continue;
                r->startPos = r->pos = r->prevPos = p;
                if (!r->rect.contains(p)) continue;
                r->state = gaTouchRegion::Held;
                r->touch = i;
                if (r->tapDetect) r->holdTime = t;
                gaHUDSprites::show(r->highlightSprite.get(), true);
                // Each touch claims at most one region.
                break;
            }
        }
        if (device->touchHeld(i)) {
            for (gaTouchRegion* r : owner.regionList) {
                if (!r->enabled || r->state != gaTouchRegion::Held || r->touch != i) continue;
                r->pos = p;
                if (!r->rect.contains(p) && !r->keepWhenOutside) r->releaseRegion();
                break;
            }
        }
        if (device->touchEnded(i)) {
            // The first quick lift counts every timer still in the tap window and clears them, so
            // three fingers put down together give 3 on the first lift, and the later lifts find
            // their timers already cleared.
            if (timing(timer)) {
                taps = 0;
                for (float& other : owner.tapTimers)
                    if (timing(other)) {
                        ++taps;
                        other = 0.0f;
                    }
            }
            for (gaTouchRegion* r : owner.regionList) {
                if (!r->enabled || r->touch != i) continue;
                r->pos = p;
                // A short press on a tap-detecting region stays held and reports Tap, with the
                // release timer started at 0 to free it over the next steps; any other end frees
                // the region at once.
                if (r->tapDetect && timing(r->holdTime)) {
                    r->releaseTimer = 0.0f;
                    r->event = gaTouchRegion::Tap;
                } else {
                    r->holdTime = 0.0f;
                    r->releaseRegion();
                }
                break;
            }
        }
    }

    // Only exactly three or exactly four counted fingers act; any other count does nothing.
    if (taps == kPauseTapFingers) owner.multiTapPause = 1;
    else if (taps == kRestartTapFingers) gaHUDGameLink::restart(false);
}
