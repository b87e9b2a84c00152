/*
 * Builds a dial, centre piece and needle from the facility sheet and places them in the item's pop
 * group, which resetGroupTransform sets ahead of the player's view. The first compass marker of
 * this player, read in create, becomes the target. Without a target the pieces stay hidden. Each
 * update swings the needle around the rim, pulses the alpha and fades it near the target. Show
 * replays the pop effect from a collapsed pose.
 */
#include "game/hud/huditemcompass.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/math/colour.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemcompassmanager.h"
#include "game/hud/hudsprites.h"
#include "game/ui/layoutmanager.h"

namespace {
constexpr float kCompassPi = 3.1415927f;
constexpr float kCompassTwoPi = 6.2831855f;
constexpr float kDialSize = 251.0f;
// Pulse periods: heading for the target (within 60 degrees) and otherwise.
constexpr float kSlowPulse = 2.0f;
constexpr float kQuickPulse = 0.75f;
constexpr float kHeadingCosine = 0.5f;
}  // namespace

gaHUDItemCompass::gaHUDItemCompass(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDCompass) {}

gaHUDItemCompass::~gaHUDItemCompass() {
    if (created) destroy();
}

elVec2 gaHUDItemCompass::getSheetSize() {
    // The size is cached only once the device reports a positive size; until then each call asks
    // again and returns the design size.
    if (sheetSize.x != 0.0f || sheetSize.y != 0.0f) return sheetSize;
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (graphics && graphics->findTexture(sheet, "FacilityHUD", w, h) && w > 0.0f && h > 0.0f) sheetSize = elVec2(w, h);
    return sheetSize.x != 0.0f ? sheetSize : elVec2(kDesignSheet, kDesignSheet);
}

elVec2 gaHUDItemCompass::getSheetScale() {
    if (sheetScale.x != 0.0f || sheetScale.y != 0.0f) return sheetScale;
    const elVec2 size = getSheetSize();
    // The scale is the real size over the design size, so a 1024-wide sheet gives 2.
    const elVec2 scale(size.x / kDesignSheet, size.y / kDesignSheet);
    // Cached only once the device knows the real size.
    if (sheetSize.x != 0.0f) sheetScale = scale;
    return scale;
}

void gaHUDItemCompass::sheetRegion(float x, float y, float w, float h, elVec2& min, elVec2& max) {
    const elVec2 s = getSheetSize();
    const elVec2 k = getSheetScale();
    // Since k is s/512, each coordinate works out as design pixels over 512 whatever the real size
    // is; x 260 becomes about 0.508.
    min = elVec2(k.x * x / s.x, k.y * y / s.y);
    max = elVec2(k.x * w / s.x + min.x, k.y * h / s.y + min.y);
}

elSSP<elVisual2d> gaHUDItemCompass::makePiece(float x, float y, float w, float h) {
    elSSP<elVisual2d> v(new elVisual2d(sheet, elTextureResource("FacilityHUD")));
    elVec2 min, max;
    sheetRegion(x, y, w, h, min, max);
    v->setFrameRegion(min, max);
    v->setFrameGrid(1, 1);
    v->setFrame(0, true);
    v->anchor = 4;
    v->additive = 1;
    v->renderOrder = 100;
    gaHUDSprites::show(v.get(), false);
    if (gaView* view = gaHUDSprites::playerView(playerIndex)) view->addVisual(v.get());
    return v;
}

void gaHUDItemCompass::create() {
    created = 1;
    setDriverColourTexture(sheet, "BE/HUD/FacilityHUD/");
    // The texture set is loaded before the pieces are cut, so the real sheet size is known to
    // getSheetSize if the device reports it.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->loadTextureSet(sheet, false);
    createPopGroup(popGroup);
    dial = makePiece(0.0f, 0.0f, kDialSize, kDialSize);
    // Half the dial in sheet pixels; at scale 1 the needle runs on a rim of 125.5.
    ringRadius = getSheetScale().x * kDialSize * 0.5f;
    centrePiece = makePiece(260.0f, 6.0f, 128.0f, 128.0f);
    needle = makePiece(257.0f, 142.0f, 55.0f, 95.0f);
    layout();
    // Kept as is: the target is read once here; markers added later are not
    // seen until the HUD is built again.
    if (gaHUDItemCompassManager* markers = gaHUDItemCompassManager::instance()) {
        for (const gaHUDItemCompassManager::Marker& m : markers->markers) {
            // The first marker whose flag equals this player's index wins. If none matches,
            // hasTarget stays 0.
            if (m.flag != playerIndex) continue;
            target = m.position;
            hasTarget = 1;
            radiusSquared = m.extent * m.extent;
            break;
        }
    }
}

void gaHUDItemCompass::destroy() {
    created = 0;
    for (elSSP<elVisual2d>* v : {&dial, &centrePiece, &needle}) gaHUDSprites::remove(*v, playerIndex);
    popGroup = elSSP<elVisual2d::group>();
}

void gaHUDItemCompass::layout() {
    const elVec2 q = gaHUDSprites::layoutPoint("compass");
    viewDirection = elVec3(0.0f, 0.0f, 1.0f);
    gaView* view = gaHUDSprites::playerView(playerIndex);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // The view direction is the ray through the "compass" layout point of a copy of the view's
    // camera. It stays (0, 0, 1) if there is no view, no device or no ray, or if the ray has zero
    // length.
    if (view && graphics && view->engineView()) {
        elCamera camera;
        camera.transform = view->camera.transform;
        camera.setFov(view->camera.fov);
        camera.aspect = view->camera.aspect;
        camera.nearDistance = view->camera.nearPlane;
        camera.farDistance = view->camera.farPlane;
        elVec3 nearPoint, farPoint;
        if (graphics->screenToRay(camera, q.x, q.y, nearPoint, farPoint, *view->engineView())) {
            const elVec3 d = farPoint - nearPoint;
            if (d.lengthSquared() > 0.0f) {
                viewDirection = d;
                viewDirection.normalise();
            }
        }
    }
    layoutPoint = elVec2(0.0f, 0.0f);
    hiddenPos = currentPos = elVec2(0.0f, 0.0f);
    shownPos = hud ? hud->origin : elVec2(0.0f, 0.0f);
    const elVec2 k = getSheetScale();
    centreOffset = needleOffset = elVec2(0.0f * k.x, 0.0f * k.y);
    if (dial) dial->setPosition(shownPos.x, shownPos.y);
    if (centrePiece) centrePiece->setPosition(shownPos.x + centreOffset.x, shownPos.y + centreOffset.y);
    if (needle) needle->setPosition(shownPos.x + needleOffset.x, shownPos.y + needleOffset.y);
    for (elSSP<elVisual2d>* v : {&dial, &centrePiece, &needle})
        if (*v) (*v)->setGroup(popGroup.get());
    // The pieces are joined to the pop group before its transform is set, so they are drawn
    // through it.
    resetGroupTransform();
}

void gaHUDItemCompass::resetGroupTransform() {
    if (!popGroup) return;
    elMatrix43& m = popGroup->transform;
    // The group sits 0.75 units along the view direction from its camera, turned half a turn about
    // Z. It starts scaled to 0.0001, so the pop's scale stage grows it from nothing.
    m = popGroup->camera ? popGroup->camera->transform : elMatrix43();
    const elVec3 t = viewDirection.rotatedBy(m);
    m.row[3] = m.row[3] + t * 0.75f;
    m.rotateAboutOwnZAxis(kCompassPi);
    popScaleFrom = 0.0001f;
    // The end scale depends on the sheet width: 0.3/512 is about 0.000586.
    popScaleTo = 0.3f / getSheetSize().x;
    popSpinX = -0.5235988f;
    popSpinY = -0.3490659f;
    m.scaleAxes(0.0001f, 0.0001f, 0.0001f);
    m.rotateAboutOwnXAxis(-1.7453293f);
}

void gaHUDItemCompass::updateTransition() { updatePopEffect(popGroup); }

void gaHUDItemCompass::show(bool hide, float duration_, float delay_, bool) {
    if (hide) {
        state = Hidden;
        finishTransition();
        return;
    }
    // The group is reset before each show, so the pop always replays from the collapsed pose
    // rather than from where the last one ended.
    resetGroupTransform();
    popTime = 0.0f;
    popStage = 0;
    duration = duration_;
    startTransition(0, delay_);
}

void gaHUDItemCompass::setVisible(bool on) {
    // With no target the pieces stay hidden whatever is requested.
    visible = on && hasTarget ? 1 : 0;
    for (elSSP<elVisual2d>* v : {&dial, &centrePiece, &needle}) gaHUDSprites::show(v->get(), visible != 0);
}

void gaHUDItemCompass::applyAlpha(float value) {
    alpha = value;
    for (elSSP<elVisual2d>* v : {&dial, &centrePiece, &needle})
        if (*v) (*v)->setAlpha(value);
}

void gaHUDItemCompass::reset() {
    pulse = 1.0f;
    pulseFalling = 0;
    alphaFactor = 1.0f;
    fade = 1.0f;
    setVisible(visible != 0);
}

void gaHUDItemCompass::update() {
    gaHUDVehicleState car;
    gaHUDGameLink::vehicle(playerIndex, car);
    const elVec3 X = car.transform.row[0];
    const elVec3 Z = car.transform.row[2];
    const elVec3 p = car.transform.row[3];

    // Needle: the angle of the target about the car's up axis.
    elVec3 d(target.x - p.x, 0.0f, target.z - p.z);
    d.normalise();
    const float c = elVec3::angleBetween(d, Z);
    // The height difference is dropped, and the angle runs all the way round. For example, c = π/2
    // with the target on the car's positive X side gives a = 3π/2, so v = (-1, 0) and the needle
    // sits one rim radius to the left of the dial centre.
    float a = elVec3::dot(X, d) <= 0.0f ? c : (kCompassPi - c) + kCompassPi;
    if (a > kCompassTwoPi) a -= kCompassTwoPi;
    elVec2 v(std::sin(a), -std::cos(a));
    v.normalise();
    if (needle) {
        needle->setPosition(shownPos.x + needleOffset.x + v.x * ringRadius,
                            shownPos.y + needleOffset.y + v.y * ringRadius);
        needle->rotation = a;
        needle->markDirty();
    }

    // Pulse: slow while heading for the target.
    elVec3 w = car.velocity;
    w.normalise();
    elVec3 u = target - p;
    u.normalise();
    // The pulse rises and falls between 0.5 and 1, moving by step/period. Each half takes half a
    // period: 1 s while heading for the target and 0.375 s otherwise.
    const float period = elVec3::dot(u, w) > kHeadingCosine ? kSlowPulse : kQuickPulse;
    const float s = gameStep();
    if (pulseFalling) {
        pulse -= s / period;
        if (pulse <= 0.5f) {
            pulse = 0.5f;
            pulseFalling = 0;
        }
    } else {
        pulse += s / period;
        if (pulse >= 1.0f) {
            pulse = 1.0f;
            pulseFalling = 1;
        }
    }

    // Fade: out inside the target's radius, back in outside.
    const elVec3 pp = car.playerTransform.row[3];
    // The fade changes by one unit per second of game time, and the distance is taken from the
    // player's own transform, not from the vehicle body.
    if (radiusSquared > elVec3::distanceSquared(target, pp)) {
        if (fade > 0.0f) fade = std::fmax(fade - s, 0.0f);
    } else if (fade < 1.0f) {
        fade = std::fmin(fade + s, 1.0f);
    }
    // Alpha is set directly each update, since this item's updateTransition only runs the pop. For
    // example, pulse 0.75 and fade 0.5 give 0.375.
    applyAlpha(alphaFactor * pulse * fade);
}
