#include "game/hud/huditemlocator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/math/colour.h"
#include "engine/core/math/curve.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/hudlayoutsprite.h"
#include "game/hud/hudsprites.h"
#include "game/hud/lerp2d.h"
#include "game/ui/layoutmanager.h"

namespace {

// Cells of the marker sheets, in pixels of the 1024 design sheet.
struct LocatorCell {
    float x, y, w, h;
};
constexpr LocatorCell kLocatorMarkerCell{693.0f, 949.0f, 75.0f, 75.0f};
constexpr LocatorCell kLocatorRingCell{693.0f, 874.0f, 75.0f, 75.0f};
// A strip of six icons side by side.
constexpr LocatorCell kLocatorIconStrip{0.0f, 272.0f, 767.0f, 129.0f};
constexpr int32_t kLocatorIconFrames = 6;

constexpr int32_t kLocatorLabelFont = 5;
constexpr float kLocatorFocusFacing = 0.95f;
constexpr float kLocatorHeightLow = 3.0f;
constexpr float kLocatorHeightHigh = 5.0f;
constexpr float kLocatorHeightFadeRate = 1.2f;
constexpr float kLocatorFadeInRate = 1.2f;
constexpr float kLocatorFadeOutRate = 1.5f;
constexpr float kLocatorDimFade = 0.2f;
constexpr float kLocatorFocusScale = 1.0f;
constexpr float kLocatorIdleScale = 0.8f;
constexpr float kLocatorRingTrail = 0.3f;

void cutLocatorCell(elVisual2d& v, const LocatorCell& c, int32_t columns) {
    const float s = gaHUDItemLocator::kDesignSheet;
    v.setFrameRegion(elVec2(c.x / s, c.y / s), elVec2((c.x + c.w) / s, (c.y + c.h) / s));
    v.setFrameGrid(1, columns);
}

}  // namespace

gaHUDItemLocator::gaHUDItemLocator(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDLocator) {
    targets.reserve(64);
    hits.reserve(4);
    s_current = this;
}

gaHUDItemLocator::~gaHUDItemLocator() {
    if (created) destroy();
    // Only this locator's own registration is cleared: a newer one stays reachable.
    if (s_current == this) s_current = nullptr;
}

int32_t gaHUDItemLocator::iconFrameOf(int32_t type) {
    switch (type) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 5: return 5;
    default: return 0;
    }
}

void gaHUDItemLocator::addTarget(const elVec3& position, const char* labelKey, int32_t type) {
    gaHUDItemLocator* locator = s_current;
    if (!locator) return;
    Target t;
    t.position = position;
    t.labelKey = labelKey ? labelKey : "";
    t.iconFrame = iconFrameOf(type);
    locator->targets.push_back(std::move(t));
}

void gaHUDItemLocator::measureSheet() {
    if (sheetSize.x > 0.0f) return;
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // A sheet the device does not know counts as the design size.
    if (!graphics || !graphics->findTexture(sheet, "ui_cutup", w, h) || !(w > 0.0f) || !(h > 0.0f))
        w = h = kDesignSheet;
    sheetSize = elVec2(w, h);
    sheetScale = elVec2(w / kDesignSheet, h / kDesignSheet);
}

void gaHUDItemLocator::create() {
    created = 1;
    elColour c;
    getDriverColour(-1, c);
    tint = elVec4(c.r, c.g, c.b, c.a);
    setDriverColourTexture(sheet, "BE/HUD/");
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->loadTextureSet(sheet, false);
    layout();
    gaView* view = gaHUDSprites::playerView(playerIndex);
    for (Target& t : targets) buildVisuals(t, view);
}

void gaHUDItemLocator::buildVisuals(Target& t, gaView* view) {
    elSSP<elVisual2d>* layers[3] = {t.marker, t.ring, t.icon};
    for (int32_t layer = 0; layer < 3; ++layer) {
        for (int32_t k = 0; k < 2; ++k) {
            elSSP<elVisual2d> v(new elVisual2d(sheet, elTextureResource(k == 0 ? "ui_cutup" : "ui_cutup_bg")));
            if (layer == 0) cutLocatorCell(*v, kLocatorMarkerCell, 1);
            else if (layer == 1) cutLocatorCell(*v, kLocatorRingCell, 1);
            else if (t.iconFrame >= 0) cutLocatorCell(*v, kLocatorIconStrip, kLocatorIconFrames);
            v->setFrame(layer == 2 ? t.iconFrame : 0, true);
            v->anchor = 4;
            v->renderOrder = k == 0 ? 100 : 50;
            v->additive = k == 0 ? 1 : 0;
            // The icon's pivot (0.5, 0.5) is its own middle, which the centre
            // anchor gives: it grows and shrinks in place. The sprite's scale
            // pivot is a point of the screen instead, and scaling about the
            // screen's corner would draw the icon at a fraction of its place.
            gaHUDSprites::show(v.get(), false);
            if (view) view->addVisual(v.get());
            layers[layer][k] = v;
        }
    }
    t.label = elUIItemText::createFromKey(t.labelKey.c_str(), 0.0f, 0.0f, kLocatorLabelFont, kTextAlignCentre,
                                          kTextVAlignMiddle, 0.0f, -1.0f);
    if (t.label) {
        t.label->setVisible(false);
        if (view && t.label->glyphGroup) view->addVisual(t.label->glyphGroup.get());
    }
}

void gaHUDItemLocator::releaseVisuals(Target& t, gaView* view) {
    for (elSSP<elVisual2d>* layer : {t.marker, t.ring, t.icon})
        for (int32_t k = 0; k < 2; ++k) gaDropVisual(layer[k], view);
    if (t.label && t.label->glyphGroup && view) view->removeVisual(t.label->glyphGroup.get());
    t.label = elSSP<elUIItemText>();
}

void gaHUDItemLocator::destroy() {
    created = 0;
    gaView* view = gaHUDSprites::playerView(playerIndex);
    for (Target& t : targets) releaseVisuals(t, view);
}

void gaHUDItemLocator::reset() {
    hits.clear();
    for (Target& t : targets) {
        t.fade = 0.0f;
        t.heightFade = 1.0f;
        t.extraFade = 1.0f;
        t.wanted = false;
        t.isFocused = false;
        t.facing = 0.0f;
    }
    focused = -1;
    setVisible(visible != 0);
}

void gaHUDItemLocator::refreshShown(Target& t) {
    const bool on = visible != 0 && t.wanted;
    for (elSSP<elVisual2d>* layer : {t.marker, t.ring, t.icon}) {
        // The icon of a type-5 target stays hidden as built.
        if (layer == t.icon && t.iconFrame == kHiddenIconFrame) continue;
        for (int32_t k = 0; k < 2; ++k)
            gaHUDSprites::show(layer[k].get(), on);
    }
    if (t.label) t.label->setVisible(on);
}

void gaHUDItemLocator::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (Target& t : targets) refreshShown(t);
}

void gaHUDItemLocator::show(bool hide, float duration_, float delay_, bool) {
    duration = duration_;
    const int32_t type = hide ? 1 : 0;
    startTransition(type, delay_);
    setActive(type == 0);
}

void gaHUDItemLocator::applyTargetAlpha(Target& t) {
    const float a = t.fade * t.heightFade * t.extraFade * alpha;
    for (elSSP<elVisual2d>* layer : {t.marker, t.ring, t.icon})
        for (int32_t k = 0; k < 2; ++k)
            if (layer[k]) layer[k]->setAlpha(a);
    if (t.label) t.label->setAlpha(a);
}

void gaHUDItemLocator::applyAlpha(float value) {
    alpha = value;
    for (Target& t : targets) applyTargetAlpha(t);
}

void gaHUDItemLocator::layout() {
    layoutPos = gaHUDSprites::layoutPoint("speedo");
    hiddenPos = currentPos = layoutPos;
    shownPos = hud ? elVec2(hud->origin.x + layoutPos.x * hud->scale.x, hud->origin.y + layoutPos.y * hud->scale.y)
                   : layoutPos;
    measureSheet();
    labelOffset = elVec2(0.0f, -40.0f * sheetScale.y);
    iconAnchor = elVec2(0.0f, -40.0f);
}

void gaHUDItemLocator::place(Target& t, float x, float y, const elVec2& screen) {
    x = std::clamp(x, 0.0f, std::max(screen.x, 0.0f));
    y = std::clamp(y, 0.0f, std::max(screen.y, 0.0f));
    // Each sprite is set once at its final place for the frame.
    // The ring trails: 30 % of the way from the marker's last place to the new one.
    elVec2 ringAt(x, y);
    if (t.marker[0] && t.ring[0]) {
        ringAt = t.marker[0]->position;
        lerp2d(ringAt, elVec2(x, y), kLocatorRingTrail);
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (t.marker[k]) t.marker[k]->setPosition(x, y);
        if (t.ring[k]) t.ring[k]->setPosition(ringAt.x, ringAt.y);
    }
    // The icon stands above the marker, moved left so that icon and label are
    // centred together.
    const float labelShift = t.label ? 0.5f * t.label->size.x * t.label->scale.x + 2.0f * labelOffset.x : 0.0f;
    const float frameWidth = kLocatorIconStrip.w / kLocatorIconFrames;
    elVec2 iconAt[2];
    for (int32_t k = 0; k < 2; ++k) {
        if (!t.icon[k]) continue;
        const elVec2 s = t.icon[k]->scale;
        float ix = x + 2.0f * s.x * iconAnchor.x;
        if (t.label) ix -= labelShift + 0.5f * s.x * frameWidth;
        iconAt[k] = elVec2(ix, y + 2.0f * s.y * iconAnchor.y);
    }
    // The label stands off the marker by the offset in units of its scale.
    elVec2 labelAt(x, y);
    if (t.label) labelAt = elVec2(x + labelOffset.x * t.label->scale.x, y + labelOffset.y * t.label->scale.y);
    const elVec2 keep = keepOnScreen(t, labelAt, iconAt[0], screen);
    for (int32_t k = 0; k < 2; ++k)
        if (t.icon[k]) t.icon[k]->setPosition(iconAt[k].x + keep.x, iconAt[k].y + keep.y);
    if (t.label) {
        const elVec2 at(labelAt.x + keep.x, labelAt.y + keep.y);
        if (at.x != t.label->position.x || at.y != t.label->position.y) {
            t.label->setPosition(at);
            t.label->layout();
        }
    }
}

// The points come by value: in registers, not read back from the caller's
// just-written stack slots.
elVec2 gaHUDItemLocator::keepOnScreen(const Target& t, elVec2 labelAt, elVec2 iconAt, elVec2 screen) const {
    // The marker itself may stand half over the edge it is clamped to, but the
    // label and the icon beside it are read: a marker at an edge brings them
    // in whole, both moved by the same amount so they stay side by side.
    float left = FLT_MAX, right = -FLT_MAX, top = FLT_MAX, bottom = -FLT_MAX;
    auto add = [&](float cx, float cy, float halfW, float halfH) {
        left = std::min(left, cx - halfW);
        right = std::max(right, cx + halfW);
        top = std::min(top, cy - halfH);
        bottom = std::max(bottom, cy + halfH);
    };
    if (t.label)
        add(labelAt.x, labelAt.y, 0.5f * t.label->size.x * t.label->scale.x, 0.5f * t.label->size.y * t.label->scale.y);
    if (t.icon[0] && t.iconFrame != kHiddenIconFrame) {
        const elVec2 s = t.icon[0]->scale;
        add(iconAt.x, iconAt.y, 0.5f * s.x * (kLocatorIconStrip.w / kLocatorIconFrames) * sheetScale.x,
            0.5f * s.y * kLocatorIconStrip.h * sheetScale.y);
    }
    if (left > right) return elVec2(0.0f, 0.0f);
    auto inside = [](float lo, float hi, float size) {
        // Wider than the screen: its start stays on screen.
        if (lo < 0.0f || hi - lo > size) return -lo;
        if (hi > size) return size - hi;
        return 0.0f;
    };
    return elVec2(inside(left, right, std::max(screen.x, 0.0f)), inside(top, bottom, std::max(screen.y, 0.0f)));
}

void gaHUDItemLocator::unfocus(int32_t index) {
    if (index >= 0 && index < int32_t(targets.size())) targets[size_t(index)].isFocused = false;
    if (focused == index) focused = -1;
}

void gaHUDItemLocator::update() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (!view || !graphics) return;
    const elVec2 screen = graphics->getScreenSize(false);
    const float dt = realStep();
    const elMatrix43& camTransform = view->camera.transform;
    const elVec3 camPos = camTransform.row[3];
    elVec3 forward = camTransform.row[2];
    // The projection of the view's current camera.
    elCamera camera;
    camera.transform = camTransform;
    camera.setFov(view->camera.fov);
    camera.aspect = view->camera.aspect;
    camera.nearDistance = view->camera.nearPlane;
    camera.farDistance = view->camera.farPlane;
    const elViewport* engineView = view->engineView();
    elCollisionDevice3d* collision = elSingleton<elCollisionDevice3d>::instance();

    for (size_t i = 0; i < targets.size(); ++i) {
        Target& t = targets[i];
        const int32_t index = int32_t(i);
        const float d2 = elVec3::distanceSquared(camPos, t.position);

        // Projection: a point behind the camera leaves x and y untouched, one
        // beside the view still gives them (and is clamped to the edge below).
        float x = FLT_MAX, y = FLT_MAX;
        const bool inView = engineView && graphics->worldToScreen(camera, t.position, x, y, *engineView);
        const bool hasPoint = inView || (x != FLT_MAX && std::isfinite(x) && std::isfinite(y));
        // Kept as is: a target behind the camera puts its marker at (0, 0).
        if (!hasPoint) x = y = 0.0f;

        const float h = std::clamp(std::fabs(t.position.y - camPos.y), kLocatorHeightLow, kLocatorHeightHigh);
        if (hasPoint) {
            elVec3 dir = t.position - camPos;
            dir.normalise();
            t.facing = elVec3::dot(dir, forward);
            if (t.facing >= kLocatorFocusFacing && h < kLocatorHeightHigh) {
                const Target* other = focusedTarget();
                if (focused != index && (!other || other->facing <= t.facing)) {
                    if (other) unfocus(focused);
                    focused = index;
                    t.isFocused = true;
                }
            } else if (focused == index) {
                unfocus(index);
            }
            if (d2 < kNearBand) {
                // Near targets are marked only while something hides them.
                hits.clear();
                elCollisionLine line;
                line.origin = camPos;
                line.direction = dir;
                line.length = std::sqrt(d2);
                if (collision) collision->lineTest(line, &hits, -1, 0);
                t.wanted = !hits.empty();
            } else {
                t.wanted = d2 <= kFarBand;
            }
        } else {
            if (focused == index) unfocus(index);
            t.isFocused = false;
            t.facing = 0.0f;
            t.wanted = false;
        }

        place(t, x, y, screen);

        approachValue(t.heightFade, 1.0f - 0.5f * (h - kLocatorHeightLow), kLocatorHeightFadeRate * dt);

        const bool isFocusedNow = focused == index;
        if (hasPoint && !isFocusedNow) {
            // Kept as is: a dim target is held at 0.2 without showing hidden
            // visuals again, so an off-screen target at 0.2 stays hidden.
            approachValue(t.fade, kLocatorDimFade, kLocatorFadeInRate * dt);
        } else if (t.wanted) {
            if (t.fade != 1.0f) {
                approachValue(t.fade, 1.0f, kLocatorFadeInRate * dt);
                refreshShown(t);
            }
        } else if (t.fade != 0.0f) {
            if (approachValue(t.fade, 0.0f, kLocatorFadeOutRate * dt)) refreshShown(t);
        }
        applyTargetAlpha(t);

        const float target = isFocusedNow && hasPoint ? kLocatorFocusScale : kLocatorIdleScale;
        for (elSSP<elVisual2d>* layer : {t.marker, t.ring, t.icon}) {
            // Both sprites of a layer are built and scaled together: one step serves both.
            if (!layer[0]) continue;
            const float want = layer == t.icon ? target * 0.5f : target;
            elVec2 s = layer[0]->scale;
            if (s.x == want && s.y == want) continue;
            moveTowards2d(s, elVec2(want, want), dt);
            for (int32_t k = 0; k < 2; ++k)
                if (layer[k]) layer[k]->setScale(s.x, s.y);
        }
        if (t.label && (t.label->scale.x != target || t.label->scale.y != target)) {
            elVec2 s = t.label->scale;
            moveTowards2d(s, elVec2(target, target), dt);
            t.label->setScale(s);
        }
    }
}
