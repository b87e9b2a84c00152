/*
 * Gives a touch-screen driving panel built from regions that a layout manager places. create()
 * loads the texture set, then registers 14 gaTouchRegions with priority, keep-outside and tap
 * flags into regionList. placeRegions then sizes those regions and gives each sprite looks. Each
 * update() runs only while a touch device, the player's body and a touch or tilt scheme are all
 * present. It refreshes looks and fades, runs updateTouchRegions over the regions, then reads the
 * tilt. The game asks getSteer, isHandbrake, getTrickDrag and getTrickTap for the results, which
 * depend on the current scheme. Each scheme change releases every region.
 */
#include "game/hud/touch/huditemmobileqel2.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/core/system.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"
#include "game/base/gameview.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsprites.h"
#include "game/ui/layoutmanager.h"

namespace {

// Trick regions are set up and moved only when the event's driverColour equals this value.
constexpr int32_t kTrickColour = 3;
constexpr float kAirFadeRate = 3.0f;
constexpr float kHeldFadeRate = 4.0f;
// A held center touch counts as a tap while it stays within 25 units of where it started, since 25
// * 25 = 625.
constexpr float kTapRadiusSquared = 625.0f;
constexpr int32_t kTiltCameraKind = 3;
// These are layout element names indexed [row][side]. kTrickNames holds debug names in the same
// order.
constexpr const char* kTrickElements[4][2] = {
    {"mi2_touchairtrickoneleft", "mi2_touchairtrickoneright"},
    {"mi2_touchairtricktwoleft", "mi2_touchairtricktworight"},
    {"mi2_touchairtrickthreeleft", "mi2_touchairtrickthreeright"},
    {"mi2_touchairtrickfourleft", "mi2_touchairtrickfourright"},
};
constexpr const char* kTrickNames[4][2] = {
    {"m_Trick1Region_air[SIDEID_Left]", "m_Trick1Region_air[SIDEID_Right]"},
    {"m_Trick2Region_air[SIDEID_Left]", "m_Trick2Region_air[SIDEID_Right]"},
    {"m_Trick3Region_air[SIDEID_Left]", "m_Trick3Region_air[SIDEID_Right]"},
    {"m_Trick4Region_air[SIDEID_Left]", "m_Trick4Region_air[SIDEID_Right]"},
};

elInputDeviceTouch* touchOfPlayer0() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    return device ? device->getTouchDevice() : nullptr;
}

// Always uses camera controller 0, whatever playerIndex is.
gaCamera* player0Camera() {
    gaCameraSet* set = gaCameraSet::instance();
    gaCameraController* controller = set ? set->controllers[0] : nullptr;
    return controller ? controller->getCurrentCamera() : nullptr;
}

// What the layout manager answers for an element on the panel's sheet.
struct RegionLayout {
    bool found = false;
    elVec2 T{0, 0}, D{0, 0}, uvMin{0, 0}, uvMax{0, 0}, S{0, 0};
};

// An invalid texture set is asked for under an empty set name. Every query uses the "mobile_add"
// texture.
RegionLayout askLayout(const char* element, const elTextureResource& set) {
    RegionLayout out;
    gaLayoutManager* layouts = gaLayoutManager::instance();
    if (!layouts) return out;
    elMatrix43 m;
    elVec3 dims, rotation, step;
    elVec2 cell;
    int32_t origin = 0;
    const char* setName = set.isValid() ? set.c_str() : "";
    if (!layouts->getSpriteLayout(element, setName, "mobile_add", m, dims, rotation, out.uvMin, out.uvMax, cell, origin,
                                  step))
        return out;
    out.found = true;
    out.T = elVec2(m.row[3].x, m.row[3].y);
    out.D = elVec2(dims.x, dims.y);
    out.S = cell;
    return out;
}

// After stepping toward the target, the value is also kept within 0..1.
void approachClamped(float& v, float target, float step) {
    approachValue(v, target, step);
    v = std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

gaHUDItemMobileQEL2::gaHUDItemMobileQEL2(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDMobileQEL2) {
    regionList.reserve(20);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    elGraphicsDevicePC* pc = graphics ? graphics->getPCInterface() : nullptr;
    // In fixed-screen mode the screen counts as 1280 x 720. Otherwise it is the back-buffer size
    // times the UI scale.
    if (pc && pc->isFixedScreenMode()) screenSize = elVec2(1280.0f, 720.0f);
    else {
        const elVec2 back = graphics ? graphics->getScreenSize(false) : elVec2(0.0f, 0.0f);
        screenSize = elVec2(back.x * elUIScale::x, back.y * elUIScale::y);
    }
    // playerBody records only whether the vehicle state could be read for this player.
    gaHUDVehicleState car;
    playerBody = gaHUDGameLink::vehicle(playerIndex, car);
    // regionList is still empty here, so only the timers, scheme and fades are reset.
    resetInput();
}

gaHUDItemMobileQEL2::~gaHUDItemMobileQEL2() {
    if (created) destroy();
}

// row must be 0..3 and side 0..1. The four trick arrays are rows and each is indexed by side.
gaTouchRegion* gaHUDItemMobileQEL2::trickRegion(int32_t row, int32_t side) {
    gaTouchRegion* rows[4] = {m_Trick1Region_air, m_Trick2Region_air, m_Trick3Region_air, m_Trick4Region_air};
    return &rows[row][side];
}

bool gaHUDItemMobileQEL2::tricksAllowed() const {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t state = gaHUDGameLink::stateOf(playerIndex);
    return setup && setup->driverColour == kTrickColour && state >= 1 && state <= 7;
}

bool gaHUDItemMobileQEL2::readAirborne() const {
    gaHUDVehicleState car;
    return gaHUDGameLink::vehicle(playerIndex, car) && car.airborne;
}

elSSP<elVisual2d> gaHUDItemMobileQEL2::makeSprite(const char* texture, const elVec2& uvMin, const elVec2& uvMax,
                                                  int32_t anchor, bool additive, const elVec2& at) {
    elSSP<elVisual2d> v(new elVisual2d(textureSet, elTextureResource(texture)));
    v->setFrameRegion(uvMin, uvMax);
    v->setFrameGrid(1, 1);
    v->setFrame(0, true);
    v->anchor = anchor;
    v->additive = additive ? 1 : 0;
    v->setPosition(at.x, at.y);
    if (gaView* view = gaHUDSprites::playerView(playerIndex)) view->addVisual(v.get());
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->createVisualContext(v.get(), 0);
    return v;
}

void gaHUDItemMobileQEL2::placeRegions() {
    const RegionLayout glow = askLayout("mi2_glow", textureSet);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();

    const char* sides[2] = {"mi2_touchleft", "mi2_touchright"};
    const char* handbrakes[2] = {"mi2_touchhandbrakeleft", "mi2_touchhandbrakeright"};
    for (int32_t k = 0; k < 2; ++k) {
        const RegionLayout e = askLayout(sides[k], textureSet);
        if (!e.found) continue;
        const elVec2 screen = graphics ? graphics->getScreenSize(false) : elVec2(0.0f, 0.0f);
        const float s = k == 0 ? 1.0f : -1.0f;
        gaTouchRegion& r = m_steerRegion_touch[k];
        // Each steer region's rectangle is enlarged by 7.5% of the screen width and 2% of its
        // height: 96 and 14.4 on 1280 x 720. This screen size is taken from the graphics device,
        // not from screenSize.
        r.setRect(e.T, elVec2(e.D.x + 0.075f * screen.x, e.D.y + 0.02f * screen.y));
        // s mirrors the right side, so both sides put their sprites at the outer-bottom corner K,
        // D away from T.
        const elVec2 K(e.T.x + s * e.D.x, e.T.y - e.D.y);
        const elVec2 glowAt(e.T.x + s * (e.D.x - 0.5f * e.S.x), e.T.y - e.D.y + 0.5f * e.S.y);
        const int32_t anchor = k == 0 ? 2 : 0;
        r.highlightSprite = makeSprite("mobile_add", glow.uvMin, glow.uvMax, 4, true, glowAt);
        r.addSprite = makeSprite("mobile_add", e.uvMin, e.uvMax, anchor, true, K);
        r.alphaSprite = makeSprite("mobile_alpha", e.uvMin, e.uvMax, anchor, false, K);

        const RegionLayout h = askLayout(handbrakes[k], textureSet);
        gaTouchRegion& alt = m_steer_alt[k];
        // The handbrake look shares the steer region's corner and glow. Its rectangle is never set
        // here, and homePos is filled only for slots 1..3.
        alt.highlightSprite = makeSprite("mobile_add", glow.uvMin, glow.uvMax, 2, true, glowAt);
        alt.addSprite = makeSprite("mobile_add", h.uvMin, h.uvMax, anchor, true, K);
        alt.alphaSprite = makeSprite("mobile_alpha", h.uvMin, h.uvMax, anchor, false, K);
        for (int32_t n = 1; n < 4; ++n) alt.homePos[n] = K;
    }

    const RegionLayout centre = askLayout("mi2_touchaircenterctrl", textureSet);
    if (centre.found) m_CenterTrickControlRegion_air.setRect(centre.T, centre.D);
    const RegionLayout brake = askLayout("mi2_brake", textureSet);
    if (brake.found) m_brake_region.setRect(brake.T, brake.D);

    // When tricks are not allowed, the trick regions get no rectangle, sprites or slide curves.
    if (!tricksAllowed()) return;
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t row = 0; row < 4; ++row) {
            const RegionLayout e = askLayout(kTrickElements[row][side], textureSet);
            if (!e.found) continue;
            gaTouchRegion& r = *trickRegion(row, side);
            r.setRect(e.T, e.D);
            r.highlightSprite = makeSprite("mobile_add", glow.uvMin, glow.uvMax, 4, true, e.T);
            r.addSprite = makeSprite("mobile_add", e.uvMin, e.uvMax, 4, true, e.T);
            r.alphaSprite = makeSprite("mobile_alpha", e.uvMin, e.uvMax, 4, false, e.T);
            for (elVec2& home : r.homePos) home = e.T;
            // Off the screen edge until the air fade passes the row's quarter.
            const float off = side == SIDEID_Left ? -(e.T.x + 0.5f * e.S.x) : (screenSize.x - e.T.x) + 0.5f * e.S.x;
            // The curve has five points at airFade 0, 0.25, 0.5, 0.75 and 1. Points before row + 1
            // hold the off-screen offset and the rest hold 0. For row 1, the sprite stays off
            // until airFade is 0.25 and reaches home at 0.5.
            elVec2* curve = slideCurves[side * 4 + row];
            for (int32_t p = 0; p < 5; ++p) curve[p] = elVec2(0.25f * float(p), p < row + 1 ? off : 0.0f);
        }
    }
}

void gaHUDItemMobileQEL2::create() {
    elInputDeviceTouch* touch = touchOfPlayer0();
    // Without a touch device nothing is built and created stays 0.
    if (!touch) return;
    textureSet = elTextureResource(kTextureSet);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->loadTextureSet(textureSet, false);
    layout();
    regionList.clear();
    struct Setup {
        gaTouchRegion* region;
        const char* name;
        int32_t priority;
        uint8_t keep, tap;
    };
    const Setup steer[2] = {{&m_steerRegion_touch[0], "m_steerRegion_touch[0]", 3, 0, 1},
                            {&m_steerRegion_touch[1], "m_steerRegion_touch[1]", 3, 0, 1}};
    // Each region gets its debug name and flags and is appended to regionList. Steer regions have
    // priority 3 with tap detection, trick regions priority 1 with taps, handbrake looks priority
    // 1 without, the center control priority 4 kept outside, and brake priority 3 kept outside
    // with taps.
    auto apply = [this](const Setup& s) {
        s.region->debugName = s.name;
        s.region->priority = s.priority;
        s.region->keepWhenOutside = s.keep;
        s.region->tapDetect = s.tap;
        registerRegion(s.region);
    };
    for (const Setup& s : steer) apply(s);
    const char* altNames[2] = {"m_steer_alt[SIDEID_Left]", "m_steer_alt[SIDEID_Right]"};
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t row = 0; row < 4; ++row) apply(Setup{trickRegion(row, side), kTrickNames[row][side], 1, 0, 1});
        apply(Setup{&m_steer_alt[side], altNames[side], 1, 0, 0});
    }
    apply(Setup{&m_CenterTrickControlRegion_air, "m_CenterTrickControlRegion_air", 4, 1, 0});
    apply(Setup{&m_brake_region, "m_brake_region", 3, 1, 1});

    // Only the second point of the two-point curve is set here. updateLooks reads it at airFade to
    // scale the left handbrake look.
    leftCrossFade[1].y = 0.0f;
    placeRegions();
    resetInput();
    touch->configureTouch(8, 1);
    touch->configureMotion(1, 0, 15.0f);
    created = 1;
}

void gaHUDItemMobileQEL2::destroy() {
    if (elInputDeviceTouch* touch = touchOfPlayer0()) touch->configureTouch(-1, 0);
    gaView* view = gaHUDSprites::playerView(playerIndex);
    // Sprites are destroyed through the view first. The pointers are then dropped for every
    // region, with or without a view.
    for (gaTouchRegion* r : regionList) r->destroySprites(view);
    // Sprites of regions left out of a view still go.
    for (gaTouchRegion* r : regionList)
        for (elSSP<elVisual2d>* v : {&r->highlightSprite, &r->addSprite, &r->alphaSprite}) *v = elSSP<elVisual2d>();
    regionList.clear();
    // update returns early while playerBody is false.
    playerBody = false;
    created = 0;
}

void gaHUDItemMobileQEL2::releaseFully(gaTouchRegion& r) { r.releaseRegion(); }

void gaHUDItemMobileQEL2::resetInput() {
    std::fill(tapTimers, tapTimers + kTouches, 0.0f);
    multiTapPause = 0;
    scheme = previousScheme = kSchemeNone;
    for (gaTouchRegion* r : regionList) releaseFully(*r);
    // Only the two schemes there are; any other stored value counts as touch steering.
    const int32_t stored = gaHUDGameLink::touchByte() & 0x0F;
    // Only the low four bits of the stored byte are read.
    preferredScheme = stored == kSchemeTilt ? kSchemeTilt : kSchemeTouch;
    airFade = readAirborne() ? 1.0f : 0.0f;
    leftHeldFade = rightHeldFade = 0.0f;
    // 255 matches neither 0 nor 1, so the next updateLooks always reports a change and releases
    // the trick and handbrake regions.
    airborne = 255;
    tilt = 0.0f;
}

void gaHUDItemMobileQEL2::setScheme(int32_t s) {
    previousScheme = scheme;
    scheme = s;
    for (gaTouchRegion* r : regionList) releaseFully(*r);
    for (gaTouchRegion* r : regionList) {
        // With no scheme, the add and alpha looks are hidden. Highlights are hidden by every
        // scheme change.
        gaHUDSprites::show(r->addSprite.get(), s != kSchemeNone);
        gaHUDSprites::show(r->alphaSprite.get(), s != kSchemeNone);
        gaHUDSprites::show(r->highlightSprite.get(), false);
    }
    // Going back to touch steering clears any camera tilt left by the tilt scheme.
    if (s == kSchemeTouch)
        if (gaCamera* camera = player0Camera()) camera->tilt = 0.0f;
}

void gaHUDItemMobileQEL2::setActive(bool on) {
    // Turning the panel off also sets the scheme to none, and update then does nothing.
    active = on ? 1 : 0;
    setVisible(on);
    setScheme(on ? preferredScheme : kSchemeNone);
}

void gaHUDItemMobileQEL2::show(bool hide, float duration_, float delay_, bool) {
    duration = duration_;
    startTransition(hide ? 1 : 0, delay_);
}

void gaHUDItemMobileQEL2::reset() {
    resetInput();
    setScheme(active ? preferredScheme : kSchemeNone);
    updateLooks();
}

void gaHUDItemMobileQEL2::setLooksAlpha(gaTouchRegion& r, float a) {
    if (r.addSprite) r.addSprite->setAlpha(a);
    if (r.alphaSprite) r.alphaSprite->setAlpha(a);
}

bool gaHUDItemMobileQEL2::updateLooks() {
    const float g = gameStep();
    const bool air = readAirborne();
    bool changed = false;
    // Returns true only in updates where the airborne state flips.
    if (uint8_t(air ? 1 : 0) != airborne) {
        airborne = air ? 1 : 0;
        changed = true;
    }
    // The fades step by their rate times gameStep(). For example, with a step of 1/60 airFade
    // moves 0.05 per update and needs 20 updates to go fully in or out.
    approachClamped(airFade, air ? 1.0f : 0.0f, kAirFadeRate * g);
    // In the tilt scheme both held fades go to 1, whatever is touched.
    approachValue(leftHeldFade, m_steerRegion_touch[0].held() || scheme == kSchemeTilt ? 1.0f : 0.0f,
                  kHeldFadeRate * g);
    approachValue(rightHeldFade, m_steerRegion_touch[1].held() || scheme == kSchemeTilt ? 1.0f : 0.0f,
                  kHeldFadeRate * g);

    if (tricksAllowed()) {
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t row = 0; row < 4; ++row) {
                gaTouchRegion& r = *trickRegion(row, side);
                // Trick regions take touches only while airborne. On a flip they are released so
                // no held trick carries over.
                r.enabled = air ? 1 : 0;
                if (changed) releaseFully(r);
                // The offset is applied to x only. The three sprites sit at homePos slots 1..3.
                const float offset = evaluatePiecewiseLinear(5, airFade, slideCurves[side * 4 + row]);
                elVisual2d* sprites[3] = {r.highlightSprite.get(), r.addSprite.get(), r.alphaSprite.get()};
                for (int32_t k = 0; k < 3; ++k)
                    if (sprites[k]) sprites[k]->setPosition(r.homePos[k + 1].x + offset, r.homePos[k + 1].y);
            }
    }

    for (int32_t j = 0; j < 2; ++j) {
        gaTouchRegion& alt = m_steer_alt[j];
        alt.enabled = 0;
        if (changed) releaseFully(alt);
        // Each handbrake look takes its alpha from the opposite side's held fade, and the left one
        // is also scaled by the cross-fade curve. The steer look on the same side gets the rest.
        // For example, holding only the right side in touch scheme gives the right steer arrow
        // full alpha, while the left side fades from arrow to handbrake.
        const float curve = j == 0 ? evaluatePiecewiseLinear(2, airFade, leftCrossFade) : 1.0f;
        const float v = curve * (j == 0 ? rightHeldFade : leftHeldFade);
        setLooksAlpha(alt, v);
        setLooksAlpha(m_steerRegion_touch[j], 1.0f - v);
    }
    return changed;
}

void gaHUDItemMobileQEL2::updateTilt() {
    elInputDeviceTouch* touch = touchOfPlayer0();
    if (!touch) {
        tilt = 0.0f;
        return;
    }
    float a[3] = {0.0f, 0.0f, 0.0f};
    touch->getMotion(a);
    elSystem* system = elSystem::instance();
    const int32_t o = system ? system->getScreenOrientation() : 0;
    elVec3 axis(0.0f, 0.0f, 0.0f);
    // The screen orientation picks which motion axis counts as tilt. Any other value leaves the
    // axis zero, which gives a tilt of 0.
    if (o == 1) axis = elVec3(1.0f, 0.0f, 0.0f);
    else if (o == 2) axis = elVec3(-1.0f, 0.0f, 0.0f);
    else if (o == 3) axis = elVec3(0.0f, -1.0f, 0.0f);
    else if (o == 4) axis = elVec3(0.0f, 1.0f, 0.0f);
    const elVec3 motion(a[0], a[1], a[2]);
    // A motion value that is not a number tilts nothing.
    const float along = elVec3::dot(motion, axis);
    tilt = std::isfinite(along) ? safeAsin(along) : 0.0f;
    // f is the motion along the axis at right angles in the screen plane. For orientation 1, tilt
    // uses a[0] and f uses a[1].
    const float f = elVec3::dot(motion, elVec3(-axis.y, axis.x, 0.0f));
    const float q = std::isfinite(f) ? f * f : 0.0f;
    gaCamera* camera = player0Camera();
    // Only a camera of the tilt kind is tilted. It gets the tilt, capped at kTiltFull, times half
    // the square of f.
    if (camera && camera->kind == kTiltCameraKind) camera->tilt = std::min(tilt, kTiltFull) * 0.5f * q;
}

void gaHUDItemMobileQEL2::update() {
    elInputDeviceTouch* touch = touchOfPlayer0();
    if (!touch || !playerBody || (scheme != kSchemeTouch && scheme != kSchemeTilt)) return;
    updateLooks();
    // Looks are refreshed before the regions are updated. The tilt is read last, so getSteer and
    // isHandbrake see this update's tilt.
    updateTouchRegions(*this, touch, realStep());
    updateTilt();
}

void gaHUDItemMobileQEL2::getSteer(elVec2& out) const {
    float x = 0.0f;
    if (scheme == kSchemeTouch) {
        if (m_steerRegion_touch[0].held()) x += 1.0f;
        if (m_steerRegion_touch[1].held()) x -= 1.0f;
    } else if (scheme == kSchemeTilt) {
        // Touch steering gives +1 for left, -1 for right and 0 for both. Tilt steering passes the
        // tilt through a dead zone from 0 to kTiltFull. Only x is ever set.
        x = applyDeadZone(tilt, 0.0f, kTiltFull);
    }
    out = elVec2(x, 0.0f);
}

bool gaHUDItemMobileQEL2::isHandbrake() const {
    if (scheme == kSchemeTouch) return m_steerRegion_touch[0].held() && m_steerRegion_touch[1].held();
    // In the tilt scheme, holding either steer region or tilting past kTiltHandbrake brakes. In
    // touch scheme, both regions must be held.
    if (scheme == kSchemeTilt)
        return m_steerRegion_touch[0].held() || m_steerRegion_touch[1].held() || std::fabs(tilt) > kTiltHandbrake;
    return false;
}

bool gaHUDItemMobileQEL2::getTrickDrag(elVec2& previous, elVec2& current, elVec2& start) const {
    // The drag positions are returned whenever a scheme is active, even if the center region is
    // not held.
    if (scheme != kSchemeTouch && scheme != kSchemeTilt) return false;
    previous = m_CenterTrickControlRegion_air.prevPos;
    current = m_CenterTrickControlRegion_air.pos;
    start = m_CenterTrickControlRegion_air.startPos;
    return true;
}

bool gaHUDItemMobileQEL2::getTrickTap(bool& tap) const {
    tap = false;
    if ((scheme != kSchemeTouch && scheme != kSchemeTilt) || !m_CenterTrickControlRegion_air.held()) return false;
    const elVec2 d = m_CenterTrickControlRegion_air.pos - m_CenterTrickControlRegion_air.startPos;
    // The offset (15, 20) gives 625 and counts as a tap, while (15, 21) gives 666 and does not.
    tap = d.x * d.x + d.y * d.y <= kTapRadiusSquared;
    return true;
}
