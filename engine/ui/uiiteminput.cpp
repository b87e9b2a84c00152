// Focus and input of UI items: activation by buttons, hover and presses under
// a pointer, clicks, moving the focus between siblings and focusing by item
// or id. The screen calls these on its root item every frame.
#include <cmath>
#include <limits>

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"

namespace {

// Direction bits as they appear in button and direction masks; combineButtons passes on only those
// also in kDirectionBits.
constexpr uint32_t kUp = 0x40, kDown = 0x80, kLeft = 0x100, kRight = 0x200;
// Score for "not a candidate": navigationScore returns it for a candidate at or behind the origin,
// and the search starts from it, so only scores strictly below it can win.
constexpr float kNoScore = 9999.0f;

// Null without an input manager or for a player outside 0..3, so the loops over p = 0..3 can
// simply skip missing devices.
elInputDevice* deviceOf(int32_t player) {
    elInputManager* input = elInputManager::instance();
    if (!input || player < 0 || player > 3) return nullptr;
    return input->getDevice(player);
}

// Bit n stands for player n; 0 without an input manager, which makes every player-gated path below
// return early.
uint32_t activePlayers() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getActiveDevices() : 0u;
}

// The first direction in the order up, down, left, right; 0 for none.
uint32_t firstDirection(uint32_t bits) {
    for (uint32_t d : {kUp, kDown, kLeft, kRight})
        if (bits & d) return d;
    return 0;
}

// Unit screen vector; y grows downwards, so up is (0, -1). Any other value, 0 included, gives
// right, but callers only pass a nonzero direction.
elVec2 directionVector(uint32_t d) {
    switch (d) {
    case kUp: return elVec2(0.0f, -1.0f);
    case kDown: return elVec2(0.0f, 1.0f);
    case kLeft: return elVec2(-1.0f, 0.0f);
    default: return elVec2(1.0f, 0.0f);
    }
}

}  // namespace

// Example: the right arrow's mask 0x200 with kRight in the directions gives 0x200 even with no
// button down, so a held direction counts as that arrow's button.
uint32_t elUIItem::combineButtons(uint32_t buttons, uint32_t mask, uint32_t directions) {
    return (buttons & mask) | (mask & directions & kDirectionBits);
}

// Solves p - a = t·u + s·v from the 2x2 Gram system; inside means both weights are positive and
// their sum is below 1. The strict tests leave every edge and corner outside, and a flat triangle
// (d == 0) is never hit.
bool elUIItem::pointInTriangle(const elVec2& p, const elVec2& a, const elVec2& b, const elVec2& c) {
    const elVec2 u = b - a, v = c - a, w = p - a;
    const float uu = u.x * u.x + u.y * u.y, vv = v.x * v.x + v.y * v.y, uv = u.x * v.x + u.y * v.y;
    const float uw = u.x * w.x + u.y * w.y, vw = v.x * w.x + v.y * w.y;
    const float d = uu * vv - uv * uv;
    if (d == 0.0f) return false;
    const float s = (uu * vw - uv * uw) / d;
    const float t = (vv * uw - uv * vw) / d;
    return s > 0.0f && t > 0.0f && s + t < 1.0f;
}

// Distance times (2 - cosine of the angle off the direction). Example for a distance of 10:
// straight ahead 10·1 = 10, at 60° 10·1.5 = 15, sideways 10·2 = 20, behind kNoScore. The cosine is
// capped at 1 to absorb rounding. Scores at or above kNoScore, such as 5000 sideways, never win.
float elUIItem::navigationScore(const elVec2& candidate, const elVec2& origin, const elVec2& direction) {
    const elVec2 d = candidate - origin;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance == 0.0f) return kNoScore;
    const float c = (d.x * direction.x + d.y * direction.y) / distance;
    if (c < 0.0f) return kNoScore;
    return distance * (2.0f - (c < 1.0f ? c : 1.0f));
}

// Corners come out as top-left, top-right, bottom-right, bottom-left in y-down space. It returns
// false only when a camera projection is needed and cannot be made.
bool elUIItem::getHitQuad(elVec2 q[4]) const {
    const float w = size.x * scale.x, h = size.y * scale.y;
    if (kind != kUIItemText) {
        const elVec2 f = anchorFactors(anchor);
        // topLeft is placed for the unscaled size; adding f·size - f·w keeps the anchor point
        // fixed under scaling. Example with f.x 0.5, size 100, scale 2: left = topLeft.x + 50 -
        // 100, so the centre stays at topLeft.x + 50.
        const float left = topLeft.x + f.x * size.x - f.x * w;
        const float top = topLeft.y + f.y * size.y - f.y * h;
        q[0] = elVec2(left, top);
        q[1] = elVec2(left + w, top);
        q[2] = elVec2(left + w, top + h);
        q[3] = elVec2(left, top + h);
    } else {
        const int32_t code = getAnchor();
        // The text anchor code splits into a column (code mod 3, made non-negative) and a row
        // (code / 3). Example: code 5 gives column 2 and row 1, so x0 = -w and y0 = -h/2, putting
        // the anchor at the right middle. Negative codes give row ≤ 0, the top.
        const int32_t col = ((code % 3) + 3) % 3, row = code / 3;
        const float x0 = col == 0 ? 0.0f : col == 1 ? -w * 0.5f : -w;
        const float y0 = row <= 0 ? 0.0f : row == 1 ? -h * 0.5f : -h;
        // Text quads turn about topLeft by rotation in radians.
        const float c = std::cos(rotation), s = std::sin(rotation);
        const elVec2 local[4] = {elVec2(x0, y0), elVec2(x0 + w, y0), elVec2(x0 + w, y0 + h), elVec2(x0, y0 + h)};
        for (int i = 0; i < 4; ++i)
            q[i] = topLeft + elVec2(local[i].x * c - local[i].y * s, local[i].x * s + local[i].y * c);
    }
    // Items of a group with a camera lie on a plane in the world: each corner goes through the
    // group's transform and is then projected back to the screen.
    if (group && group->camera) {
        elGraphicsDevice* gd = elGraphicsDevice::instance();
        if (!gd || !viewport) return false;
        const elMatrix43& m = group->transform;
        // Both axis rows have y negated, so UI y (growing down) maps opposite to the transform's
        // own y.
        const elVec3 ax(m.row[0].x, -m.row[0].y, m.row[0].z);
        const elVec3 ay(m.row[1].x, -m.row[1].y, m.row[1].z);
        for (int i = 0; i < 4; ++i) {
            const elVec3 world = ax * q[i].x + ay * q[i].y + m.row[3];
            // A corner behind the camera leaves the outputs alone: such a quad
            // cannot be hit (rather than being tested with stale corners).
            float x = std::numeric_limits<float>::quiet_NaN(), y = x;
            gd->worldToScreen(*group->camera, world, x, y, *viewport);
            if (std::isnan(x) || std::isnan(y)) return false;
            q[i] = elVec2(x, y);
        }
    }
    return true;
}

// The quad is split along the diagonal q0–q2 into two triangles.
bool elUIItem::isPointInside(const elVec2& p) const {
    elVec2 q[4];
    if (!getHitQuad(q)) return false;
    if (pointInTriangle(p, q[0], q[1], q[2]) || pointInTriangle(p, q[0], q[2], q[3])) return true;
    // The diagonal the two triangles share lies inside the quad (the strict
    // triangle test alone would leave the quad's centre unclickable).
    const elVec2 u = q[1] - q[0], v = q[2] - q[0], w = p - q[0];
    // Same solve for triangle q0, q1, q2, but here s is the weight of corner 1 and t the weight of
    // corner 2. On the diagonal s is 0; example: its midpoint gives s 0 and t 0.5, so it counts as
    // inside, while q0 and q2 themselves stay outside.
    const float uu = u.x * u.x + u.y * u.y, vv = v.x * v.x + v.y * v.y, uv = u.x * v.x + u.y * v.y;
    const float uw = u.x * w.x + u.y * w.y, vw = v.x * w.x + v.y * w.y;
    const float d = uu * vv - uv * uv;
    if (d == 0.0f) return false;
    const float s = (vv * uw - uv * vw) / d;  // weight of corner 1
    const float t = (uu * vw - uv * uw) / d;  // weight of corner 2
    return std::fabs(s) < 1e-6f && t > 0.0f && t < 1.0f;
}

// --- activation by buttons ---

int32_t elUIItem::handleButtons(int32_t& player) {
    // A hidden item, or one with alpha at or below 0.1, takes its whole subtree out of button
    // handling.
    if (!isVisible() || colour.a <= 0.1f) return -1;
    // Children are tried first, in order; the first that reports an id wins, and this item drops
    // any focused or pressed look back to normal.
    for (size_t i = 0; i < children.size(); ++i) {
        const int32_t r = children[i]->handleButtons(player);
        if (r != -1) {
            if (selectState != kSelectNormal && selectState != kSelectDisabled) setSelectState(kSelectNormal, r);
            return r;
        }
    }
    // A running press of any source blocks a new one; endReleasedPress ends sources 1 and 2, and
    // handleClick ends source 3.
    if (pressSource != 0) return -1;
    const uint32_t active = activePlayers() & playerMask;
    if ((active & 0xFu) == 0) return -1;
    for (int32_t p = 0; p < 4; ++p) {
        const uint32_t bit = 1u << p;
        if (!(active & bit) || !(playerMask & bit)) continue;
        elInputDevice* dev = deviceOf(p);
        if (!dev) continue;
        // Only buttons pressed this frame start a press. pressButtons keeps the matching bits so
        // that endReleasedPress waits for exactly those to be let go.
        pressButtons = combineButtons(dev->getPressedButtons(), buttonMask, dev->getPressedDirections());
        if (pressButtons != 0 && selectState != kSelectDisabled) {
            player = p;
            // Source 1 is a button press; pressPlayer records whose device endReleasedPress must
            // watch.
            pressSource = 1;
            pressPlayer = p;
            // The confirm sound plays only on the change into pressed, not while a press repeats.
            if (selectState != kSelectPressed) playConfirmSound();
            setSelectState(kSelectPressed);
            return id;
        }
    }
    return -1;
}

// The first step of the item's update: a button or pointer press ends when
// its buttons are let go.
void elUIItem::endReleasedPress() {
    // Only button (1) and pointer (2) presses end here; click presses (3) end in handleClick.
    if (pressSource != 1 && pressSource != 2) return;
    elInputDevice* dev = deviceOf(pressPlayer);
    // A missing device counts as all buttons let go.
    const uint32_t held = dev ? combineButtons(dev->getButtons(), pressButtons, dev->getDirections()) : 0u;
    if (held == 0 && selectState != kSelectDisabled) {
        setSelectState(kSelectNormal);
        pressSource = 0;
    }
}

// --- pointer ---

int32_t elUIItem::updatePointer(int32_t& player) {
    // Here only an alpha of exactly 0 hides the subtree, unlike the 0.1 threshold for buttons.
    if (!isVisible() || colour.a == 0.0f) return -1;
    for (size_t i = 0; i < children.size(); ++i) {
        const int32_t r = children[i]->updatePointer(player);
        if (r != -1) {
            if (selectState != kSelectNormal && selectState != kSelectDisabled) setSelectState(kSelectNormal);
            return r;
        }
    }
    // Items that are not selectable never hover or take pointer presses.
    if (!(flags & kSelectable)) return -1;
    const uint32_t active = activePlayers();
    // No player's pointer counts, none is over the item and no press runs.
    if ((active & playerMask & 0xFu) == 0 && hoverMask == 0 && pressSource != 2) return -1;
    int32_t result = -1;
    for (int32_t n = 0; n < 4; ++n) {
        const uint32_t bit = 1u << n;
        elInputDevice* dev = deviceOf(n);
        bool over = false;
        if (dev && (playerMask & bit) && (active & bit)) {
            elInputDevicePC* pc = dev->getPCInput();
            // Hovering needs PC input with the cursor shown, pointer activity, a valid pointer and
            // the pointer inside the hit quad.
            over = pc && pc->isCursorShown() && dev->hasPointerActivity() && dev->isPointerValid() &&
                   isPointInside(dev->getPointerPosition());
        }
        if (over) {
            // The enter callback fires only for a player newly over the item, and not when the
            // item is already focused.
            if (!(hoverMask & bit) && selectState != kSelectFocused) onPointerEnter(n);
            hoverMask |= bit;
            // While any pointer hovers, every active player's buttons are tried, not only those of
            // the hovering player n.
            for (int32_t i = 0; i < 4; ++i) {
                const uint32_t ibit = 1u << i;
                if (!(active & ibit) || !(playerMask & ibit)) continue;
                elInputDevice* d = deviceOf(i);
                if (!d) continue;
                // A running pointer press keeps going on held buttons; a new one needs buttons
                // pressed this frame.
                pressButtons = pressSource == 2
                                   ? combineButtons(d->getButtons(), pointerButtonMask, d->getDirections())
                                   : combineButtons(d->getPressedButtons(), pointerButtonMask, d->getPressedDirections());
                if (pressButtons != 0 && selectState != kSelectDisabled) {
                    player = i;
                    result = id;
                    if (selectState != kSelectPressed && pressSource != 2) playConfirmSound();
                    pressSource = 2;
                    pressPlayer = i;
                    setSelectState(kSelectPressed);
                    // The break ends only the inner loop; later players are still checked for
                    // hover and leave.
                    break;
                }
            }
        } else {
            if (hoverMask & bit) {
                onPointerLeave(n);
                hoverMask &= ~bit;
            }
            // A pointer press keeps reporting the id even with the pointer off the item, until
            // endReleasedPress ends it.
            if (pressSource == 2) result = id;
        }
    }
    // Hovering turns only a normal item focused; pressed and disabled states stay.
    if (selectState == kSelectNormal && hoverMask != 0) setSelectState(kSelectFocused);
    return result;
}

void elUIItem::onPointerEnter(int32_t player) {
    if (flags & kRumbleOnHover)
        if (elInputDevice* dev = deviceOf(player)) dev->rumble();
    // The hover sound plays whether or not the rumble flag is set.
    playSound(hoverSound);
}

void elUIItem::onPointerLeave(int32_t) {
    // Leaving resets any state, pressed included, to normal unless kKeepFocusOnLeave is set.
    if (!(flags2 & kKeepFocusOnLeave)) setSelectState(kSelectNormal);
}

// --- clicks ---

bool elUIItem::readClick(bool& down, bool& activate, elVec2& position, int32_t mouseCode, bool needCursor) {
    down = activate = false;
    // Clicks read only player 0's device.
    elInputDevice* dev = deviceOf(0);
    if (!dev) return false;
    position = dev->getPointerPosition();
    // A negative x means no pointer position: the call fails with both outputs false.
    if (position.x < 0.0f) return false;
    // For the pointer device a press or a release marks down, and the release activates.
    if (elInputDevicePointer* ptr = dev->getPointerDevice()) {
        const bool released = ptr->wasReleased();
        if (ptr->wasPressed() || released) down = true;
        if (released) activate = true;
    }
    elInputDevicePC* pc = dev->getPCInput();
    // For the mouse the press itself activates; with needCursor the mouse counts only while the
    // cursor is shown.
    if (pc && (!needCursor || pc->isCursorShown())) {
        const bool went = pc->wasPressed(mouseCode);
        if (went || pc->isDown(mouseCode)) down = true;
        if (went) activate = true;
    }
    // Only touch 0 counts: a began or held touch marks down, and an ended one activates.
    if (elInputDeviceTouch* touch = dev->getTouchDevice()) {
        if (touch->touchBegan(0) || touch->touchHeld(0)) down = true;
        if (touch->touchEnded(0)) activate = true;
    }
    // True whenever a position was read, even if no source reported anything.
    return true;
}

int32_t elUIItem::handleClick() {
    // A playerMask of 0 takes the item and its subtree out of clicks.
    if (!isVisible() || colour.a == 0.0f || playerMask == 0) return -1;
    for (size_t i = 0; i < children.size(); ++i) {
        const int32_t r = children[i]->handleClick();
        // A child's result is passed up without changing this item's state.
        if (r != -1) return r;
    }
    // Items with a negative id cannot be clicked themselves.
    if (id < 0 || selectState == kSelectDisabled) return -1;
    bool down = false, activate = false;
    // Preset off-screen so that a missing device leaves the point outside every item.
    elVec2 pos(-1.0f, -1.0f);
    readClick(down, activate, pos, elInputMouseLeft, true);
    if (down && isPointInside(pos)) {
        pressPlayer = 0;
        // A press held over the item without activation is swallowed and changes nothing.
        if (!activate) return -1;
        playConfirmSound();
        // kActivatedFromIdle records whether the click began on an idle, selectable item;
        // elUIItemSelect::handleClick reads this bit.
        const bool idle = selectState == kSelectNormal && (flags & kSelectable);
        flags2 = uint8_t(idle ? flags2 | kActivatedFromIdle : flags2 & ~kActivatedFromIdle);
        pressSource = 3;
        setSelectState(kSelectPressed);
        return id;
    }
    // Only a click's own press ends here; button and pointer presses end in
    // update when their buttons are let go.
    if (pressSource == 3) {
        pressSource = 0;
        // stayPressed keeps the pressed look after the click ends.
        if (selectState == kSelectPressed && !stayPressed) setSelectState(kSelectFocused);
    }
    return -1;
}

// --- navigation ---

void elUIItem::navigate(uint32_t bits, int32_t player) {
    // Only siblings are searched, so an item without a parent cannot move the focus.
    if (!parent) return;
    std::vector<elSSP<elUIItem>>& siblings = parent->children;
    // Candidates are the other siblings that this player can select.
    auto candidate = [&](const elSSP<elUIItem>& c) { return c.get() != this && c->isSelectableBy(player); };

    // Mode 1 follows explicit neighbour ids held as up, down, left, right, using only the first
    // direction in bits; -1 means none.
    if (navigationMode == 1) {
        const uint32_t d = firstDirection(bits);
        if (!d) return;
        const int32_t idx = d == kUp ? 0 : d == kDown ? 1 : d == kLeft ? 2 : 3;
        if (neighbourIds[idx] == -1) return;
        elSSP<elUIItem> target = parent->findById(neighbourIds[idx]);
        // A missing, self or unselectable target leaves the focus where it is, with no fallback
        // search.
        if (target && target.get() != this && target->isSelectableBy(player)) target->focusWithSound();
        return;
    }

    // Mode 2 moves on a grid: first it finds the nearest line of siblings beyond this one along
    // the axis, then the item on that line closest on the other axis.
    if (navigationMode == 2) {
        const uint32_t d = firstDirection(bits);
        if (!d) return;
        const bool vertical = d == kUp || d == kDown;
        const float own = vertical ? position.y : position.x;
        bool found = false;
        float line = 0.0f;
        for (const elSSP<elUIItem>& c : siblings) {
            if (!candidate(c)) continue;
            const float v = vertical ? c->position.y : c->position.x;
            bool take = false;
            switch (d) {
            // Up and down skip lines at or beyond ±9999; left and right have no such limit.
            case kDown: take = v > own && v < 9999.0f && (!found || v < line); break;
            case kUp: take = v < own && v > -9999.0f && (!found || v > line); break;
            case kLeft: take = v < own && (!found || v > line); break;
            default: take = v > own && (!found || v < line); break;
            }
            if (take) {
                line = v;
                found = true;
            }
        }
        // With wrapping, the extreme line is taken from the far side: the least for down or right,
        // the greatest for up or left, and only if it lies behind this item. Example: rows at y
        // 100, 200 and 300, standing on 300 and pressing down gives row 100.
        if (!found && (flags & kWrapNavigation)) {
            bool any = false;
            float extreme = 0.0f;
            for (const elSSP<elUIItem>& c : siblings) {
                if (!candidate(c)) continue;
                const float v = vertical ? c->position.y : c->position.x;
                const bool wantMin = d == kDown || d == kRight;
                if (!any || (wantMin ? v < extreme : v > extreme)) extreme = v;
                any = true;
            }
            if (any && ((d == kDown || d == kRight) ? extreme < own : extreme > own)) {
                line = extreme;
                found = true;
            }
        }
        if (!found) return;
        elUIItem* best = nullptr;
        float bestDistance = 0.0f;
        for (const elSSP<elUIItem>& c : siblings) {
            if (!candidate(c)) continue;
            const float v = vertical ? c->position.y : c->position.x;
            // Items within 1 unit of the chosen line count as on it.
            if (std::fabs(v - line) > 1.0f) continue;
            const float other = vertical ? std::fabs(c->position.x - position.x) : std::fabs(c->position.y - position.y);
            if (!best || other < bestDistance) {
                best = c.get();
                bestDistance = other;
            }
        }
        if (!best || best == this) return;
        const float moved = vertical ? best->position.y - position.y : best->position.x - position.x;
        // No move when the chosen item shares this item's line coordinate.
        if (std::fabs(moved) > 1e-6f) best->focusWithSound();
        return;
    }

    // Modes other than 0 to 3 do nothing.
    if (navigationMode != 0 && navigationMode != 3) return;
    uint32_t d = 0;
    // Mode 0 moves freely in four directions; mode 3 is a single list in which up or right moves
    // up and down or left moves down.
    if (navigationMode == 0) {
        d = firstDirection(bits);
    } else if (bits & (kUp | kRight)) {
        d = kUp;
    } else if (bits & (kDown | kLeft)) {
        d = kDown;
    }
    if (!d) return;
    const elVec2 dir = directionVector(d);
    // Returns the candidate with the lowest navigationScore from origin. With filter set, only
    // candidates strictly ahead of this item's own position on the axis are scored.
    auto search = [&](const elVec2& origin, bool filter) {
        elUIItem* best = nullptr;
        float bestScore = kNoScore;
        for (const elSSP<elUIItem>& c : siblings) {
            if (!candidate(c)) continue;
            const elVec2& p = c->position;
            if (filter) {
                const bool ahead = d == kUp     ? p.y < position.y
                                   : d == kDown ? p.y > position.y
                                   : d == kLeft ? p.x < position.x
                                                : p.x > position.x;
                if (!ahead) continue;
            }
            const float s = navigationScore(p, origin, dir);
            if (s < bestScore) {
                bestScore = s;
                best = c.get();
            }
        }
        return best;
    };
    elUIItem* best = search(position, true);
    // With wrapping, the search restarts from beyond the opposite edge: y -1 for down, x -1 for
    // right, and the safe corner's y or x for up or left. Without the filter, every candidate not
    // behind that origin is scored.
    if (!best && (flags & kWrapNavigation)) {
        const elVec2 corner = getUISafeCorner();
        elVec2 origin;
        switch (d) {
        case kDown: origin = elVec2(position.x, -1.0f); break;
        case kRight: origin = elVec2(-1.0f, position.y); break;
        case kUp: origin = elVec2(position.x, corner.y); break;
        default: origin = elVec2(corner.x, position.y); break;
        }
        best = search(origin, false);
    }
    if (!best || best == this) return;
    // A result sharing this item's exact coordinate on the movement axis does not take the focus.
    const bool differs = (d == kUp || d == kDown) ? best->position.y != position.y : best->position.x != position.x;
    if (differs) best->focusWithSound();
}

// --- focusing ---

void elUIItem::focusWithSound() {
    // The sound plays even for a disabled item, whose state is left alone.
    playSound(focusSound);
    if (selectState != kSelectDisabled) setSelectState(kSelectFocused);
}

bool elUIItem::focusItem(elUIItem* target) {
    // Depth-first search: an item that is not both focusable and selectable, and not a
    // pass-through, blocks its whole subtree.
    if (!((flags & kFocusable) && (flags & kSelectable)) && !focusPassThrough) return false;
    if (this == target) {
        // A disabled target still ends the search with true, unchanged.
        if (selectState != kSelectDisabled) setSelectState(kSelectFocused);
        return true;
    }
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->focusItem(target)) return true;
    return false;
}

bool elUIItem::focusById(int32_t wanted) {
    // Same walk as focusItem, matching by id; among duplicate ids the first in depth-first order
    // takes the focus.
    if (!((flags & kFocusable) && (flags & kSelectable)) && !focusPassThrough) return false;
    if (id == wanted) {
        if (selectState != kSelectDisabled) setSelectState(kSelectFocused);
        return true;
    }
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->focusById(wanted)) return true;
    return false;
}
