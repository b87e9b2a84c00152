/*
 * Builds an on-screen driving panel from cells of one sprite sheet. The constructor works out
 * every position and size. create() turns these into sprites and touch rectangles, so it must run
 * after construction and before any input is read. Each update() reads input device 0 and sends it
 * to one of four handlers, chosen by mode (wheel or zones) and by whether a PC device exists. It
 * then spins the held visuals and glides the released knob home. Each Control keeps a pressed flag
 * and the index of the touch that owns it (-1 for none). steer is cleared every update and is set
 * only while the knob is dragged.
 */
#include "game/hud/touch/huditemmobile.h"

#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsprites.h"

namespace {

constexpr const char* kMobileSet = "BE/HUD_Drift/HUD_Mobile";
constexpr const char* kMobileSheet = "HUDsheet_Mobile";
constexpr float kMobileSheetW = 768.0f;
constexpr float kMobileSheetH = 512.0f;
constexpr int kLeftButton = 256;
constexpr float kIdleAlpha = 0.25f;
constexpr float kPressedAlpha = 0.8f;
constexpr float kSpinRate = 3.0f;
// spin adds kSpinRate times realStep() to an angle each update and subtracts this once when the
// angle passes it, so the angle stays near one turn.
constexpr float kMobileTwoPi = 6.2831855f;
// The knob glides home by this share of the UI screen per update.
constexpr float kKnobGlide = 0.01f;
// Panel margins of the chosen layout, in UI units at scale 1.
constexpr float kMargin = 40.0f;
constexpr float kButtonGap = 140.0f;

// l, t, r, b is the cell's texel rectangle on the sheet. columns and rows split it into a frame
// grid. frame is the starting frame, and anchor is copied into elVisual2d::anchor.
struct MobileSprite {
    float l, t, r, b;
    int32_t columns, rows, frame, anchor;
};
// The sheet's cells in texels of the 768 x 512 sheet.
constexpr MobileSprite kWheel{0, 0, 221, 221, 1, 1, 0, 6};
// The knob and the indicator use the same two-column cell; the knob starts on frame 0 and the
// indicator shows frame 1. For example, kKnob's frame is (311 - 0) / 2 = 155.5 wide and 379 - 223
// = 156 tall at scale 1.
constexpr MobileSprite kKnob{0, 223, 311, 379, 2, 1, 0, 6};
constexpr MobileSprite kButton1{222, 50, 458, 222, 2, 1, 0, 8};
constexpr MobileSprite kIndicator{0, 223, 311, 379, 2, 1, 1, 4};
constexpr MobileSprite kButton2{312, 221, 454, 449, 1, 2, 0, 8};
constexpr MobileSprite kRestart{0, 378, 249, 505, 2, 1, 0, 2};
constexpr MobileSprite kModeButton{460, 0, 708, 121, 2, 1, 0, 0};

// One frame's on-screen size at a scale.
elVec2 frameSize(const MobileSprite& s, float scale) {
    // Divides the cell width by its columns and its height by its rows. For example, kButton2
    // gives 454 - 312 = 142 by (449 - 221) / 2 = 114.
    return elVec2((s.r - s.l) / float(s.columns) * scale, (s.b - s.t) / float(s.rows) * scale);
}

// The sheet is given as a set and a texture. The cell is turned into 0..1 coordinates by dividing
// by the sheet size; for example, kWheel's right edge is 221 / 768, about 0.288. setFrameGrid
// takes rows before columns.
elSSP<elVisual2d> makeSprite(const MobileSprite& s, const elVec2& at, float scale, float alpha) {
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(kMobileSet), elTextureResource(kMobileSheet)));
    v->setFrameRegion(elVec2(s.l / kMobileSheetW, s.t / kMobileSheetH), elVec2(s.r / kMobileSheetW, s.b / kMobileSheetH));
    v->setFrameGrid(s.rows, s.columns);
    v->setFrame(s.frame, true);
    v->anchor = s.anchor;
    v->setPosition(at.x, at.y);
    v->setAlpha(alpha);
    v->setScale(scale, scale);
    return v;
}

void setFrameOnce(elVisual2d* v, int32_t frame) {
    // Calls setFrame only when the frame really changes, and does nothing for a null visual.
    if (v && v->frame != frame) v->setFrame(frame);
}

}  // namespace

gaHUDItemMobile::gaHUDItemMobile(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDMobile) {
    const elVec2 ui = uiSize();
    const float W = ui.x, H = ui.y;
    // The panel layout: every rectangle covers its sprite at this scale.
    scale = 1.0f;
    wheelPos = elVec2(kMargin, H - kMargin);
    wheelAreaSize = frameSize(kWheel, scale);
    // Y grows downward, so wheelPos is the wheel's bottom-left corner and the centre lies up and
    // to the right of it. On a 720-high UI, wheelPos is (40, 680) and the centre is (151, 569).
    const elVec2 centre(wheelPos.x + kWheelCentre * scale, wheelPos.y - kWheelCentre * scale);
    // The knob's position is its bottom-left corner, kKnobHalf from the centre on each axis. This
    // centres the knob on the wheel: (73, 647) in the example above.
    knobRestPos = elVec2(centre.x - kKnobHalf * scale, centre.y + kKnobHalf * scale);
    // The two push buttons are anchored at their bottom-right corners along the bottom margin.
    // Button 2 sits kButtonGap further left. The restart button is anchored at its top-right
    // corner and the mode button at its top-left corner.
    button1Pos = elVec2(W - kMargin, H - kMargin);
    button1Size = frameSize(kButton1, scale);
    button2Pos = elVec2(W - kMargin - kButtonGap, H - kMargin);
    button2Size = frameSize(kButton2, scale);
    restartPos = elVec2(W - kMargin, kMargin);
    restartSize = frameSize(kRestart, scale);
    modePos = elVec2(kMargin, kMargin);
    modeSize = frameSize(kModeButton, scale);

    screenCentre = elVec2(0.5f * W, 0.5f * H);
    const elVec2 origin = hud_ ? hud_->origin : elVec2(0.0f, 0.0f);
    const elVec2 area = hud_ ? hud_->scale : elVec2(1.0f, 1.0f);
    // The panel is shown at the middle of the HUD's area and hidden off to the right at 1.4 times
    // the width.
    shownPos = elVec2(origin.x + 0.5f * W * area.x, origin.y + 0.5f * H * area.y);
    hiddenPos = elVec2(1.4f * W, 0.5f * H);
    currentPos = elVec2(0.5f * W, 0.5f * H);
    gaEventSetup* setup = gaEventSetup::instance();
    // When there is more than one local player, the hidden and shown places are the same and both
    // alphas are 0, so the panel never slides into view.
    if (setup && setup->countLocalPlayers() > 1) {
        hiddenPos = shownPos;
        hiddenAlpha = alpha = 0.0f;
    }
}

gaHUDItemMobile::~gaHUDItemMobile() {
    if (created) destroy();
}

elVec2 gaHUDItemMobile::uiSize() const { return getUIScreenSize(); }

void gaHUDItemMobile::create() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    const elVec2 ui = uiSize();
    const float W = ui.x, H = ui.y;
    struct Entry {
        elSSP<elVisual2d>* slot;
        const MobileSprite* sprite;
        elVec2 at;
        bool shown;
    };
    // Each entry links a member slot to its sheet cell and starting place. The two indicators
    // start hidden at the knob's rest place; the zone handlers move them later.
    const Entry entries[8] = {
        {&wheelRingSprite, &kWheel, wheelPos, true},       {&knobSprite, &kKnob, knobRestPos, true},
        {&button1Sprite, &kButton1, button1Pos, true},      {&leftIndicatorSprite, &kIndicator, knobRestPos, false},
        {&button2Sprite, &kButton2, button2Pos, true},      {&rightIndicatorSprite, &kIndicator, knobRestPos, false},
        {&restartSprite, &kRestart, restartPos, true},      {&modeSprite, &kModeButton, modePos, true},
    };
    for (const Entry& e : entries) {
        *e.slot = makeSprite(*e.sprite, e.at, scale, kIdleAlpha);
        // Every sprite starts at the idle alpha. A sprite joins the player's view only if there is
        // one.
        gaHUDSprites::show(e.slot->get(), e.shown);
        if (view) view->addVisual(e.slot->get());
    }
    leftIndicatorSprite->setColour(0.0f, 1.0f, 0.0f, kPressedAlpha);
    rightIndicatorSprite->setColour(1.0f, 0.0f, 0.0f, kPressedAlpha);
    // A visual context is created only for entries marked as shown, so the two indicators get none
    // here.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        for (const Entry& e : entries)
            if (e.shown) graphics->createVisualContext(e.slot->get(), 0);

    // Each rectangle is built from its anchor corner and frame size, following the anchor used in
    // the constructor. For example, button1Area runs left and up from its bottom-right anchor.
    wheelArea = touchRect{wheelPos.x, wheelPos.x + wheelAreaSize.x, wheelPos.y - wheelAreaSize.y, wheelPos.y};
    button1Area = touchRect{button1Pos.x - button1Size.x, button1Pos.x, button1Pos.y - button1Size.y, button1Pos.y};
    button2Area = touchRect{button2Pos.x - button2Size.x, button2Pos.x, button2Pos.y - button2Size.y, button2Pos.y};
    restartArea = touchRect{restartPos.x - restartSize.x, restartPos.x, restartPos.y, restartPos.y + restartSize.y};
    modeArea = touchRect{modePos.x, modePos.x + modeSize.x, modePos.y, modePos.y + modeSize.y};
    // The zones are the lower halves of the outer quarters of the screen. On a 1280 x 720 UI,
    // leftZone covers x 0..320 and y 360..720.
    leftZone = touchRect{0.0f, 0.25f * W, 0.5f * H, H};
    rightZone = touchRect{0.75f * W, W, 0.5f * H, H};
    created = 1;
    knobAngle = leftIndicatorAngle = rightIndicatorAngle = 0.0f;
}

void gaHUDItemMobile::destroy() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    // Takes each sprite out of the view when both exist, then drops it in every case. The
    // destructor calls this only while created is set.
    for (elSSP<elVisual2d>* v : {&wheelRingSprite, &knobSprite, &button1Sprite, &leftIndicatorSprite, &button2Sprite,
                                 &rightIndicatorSprite, &restartSprite, &modeSprite}) {
        if (*v && view) view->removeVisual(v->get());
        *v = elSSP<elVisual2d>();
    }
    created = 0;
}

void gaHUDItemMobile::reset() {
    knobAngle = leftIndicatorAngle = rightIndicatorAngle = 0.0f;
    // Clearing a Control also sets its touch back to -1. This way no touch index can match a stale
    // owner in the touch handlers.
    for (Control* c : {&wheelGrab, &button1, &button2, &restart, &modeToggle}) *c = Control{};
    if (knobSprite) {
        knobSprite->setColour(1.0f, 1.0f, 1.0f, kIdleAlpha);
        knobSprite->rotation = 0.0f;
        knobSprite->markDirty();
    }
    for (elVisual2d* v : {button1Sprite.get(), button2Sprite.get(), restartSprite.get()})
        if (v) {
            v->setFrame(0);
            v->setAlpha(kIdleAlpha);
        }
}

void gaHUDItemMobile::showPanel(bool on) {
    for (elVisual2d* v : {wheelRingSprite.get(), knobSprite.get(), button1Sprite.get(), button2Sprite.get()})
        gaHUDSprites::show(v, on);
}

void gaHUDItemMobile::setVisible(bool on) {
    visible = on ? 1 : 0;
    // In wheel mode the whole panel, restart and mode sprites follow the flag. In zone mode,
    // showing does nothing, and hiding hides only the two indicators.
    if (mode == wheelMode) {
        showPanel(on);
        gaHUDSprites::show(restartSprite.get(), on);
        gaHUDSprites::show(modeSprite.get(), on);
    } else if (!on) {
        gaHUDSprites::show(leftIndicatorSprite.get(), false);
        gaHUDSprites::show(rightIndicatorSprite.get(), false);
    }
}

// A true hide starts transition 1, and false starts transition 0. The last argument is ignored.
void gaHUDItemMobile::show(bool hide, float duration_, float delay_, bool) {
    duration = duration_;
    startTransition(hide ? 1 : 0, delay_);
}

void gaHUDItemMobile::layout() {
    const elVec2 origin = hud ? hud->origin : elVec2(0.0f, 0.0f);
    const elVec2 area = hud ? hud->scale : elVec2(1.0f, 1.0f);
    // The shown and hidden places are both set to the HUD-mapped screen centre, so a later
    // transition changes no position. A visible panel is shown again with no duration or delay.
    shownPos = hiddenPos = elVec2(origin.x + area.x * screenCentre.x, origin.y + area.y * screenCentre.y);
    if (visible) show(false, 0.0f, 0.0f, false);
}

void gaHUDItemMobile::setMode(int32_t m) {
    if (m == mode) return;
    knobAngle = leftIndicatorAngle = rightIndicatorAngle = 0.0f;
    mode = m;
    showPanel(m == wheelMode);
    gaHUDSprites::show(leftIndicatorSprite.get(), false);
    gaHUDSprites::show(rightIndicatorSprite.get(), false);
}

void gaHUDItemMobile::toggleMode() {
    setMode(mode == wheelMode ? zoneMode : wheelMode);
    // The mode sprite's frame equals the new mode value: 0 in wheel mode and 1 in zone mode.
    // Setting modeToggle.pressed stops other touches from toggling again until its touch ends or
    // the mouse is released.
    setFrameOnce(modeSprite.get(), mode);
    modeToggle.pressed = 1;
}

elVec2 gaHUDItemMobile::wheelCentre() const {
    return elVec2(wheelPos.x + kWheelCentre * scale, wheelPos.y - kWheelCentre * scale);
}

bool gaHUDItemMobile::canGrab(const elVec2& p) const {
    if (!wheelArea.contains(p)) return false;
    // The grab distance does not grow with the scale; the clamp does.
    const elVec2 d = p - wheelCentre();
    // The grab circle uses kGrabRadius without scale, while drag clamps to kGrabRadius times
    // scale.
    return d.x * d.x + d.y * d.y <= kGrabRadius * kGrabRadius;
}

void gaHUDItemMobile::drag(const elVec2& p) {
    // A device position that is not a number moves nothing.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // The finger's offset from the wheel centre is cut to the clamp radius. steer is the direction
    // with y flipped, times the clamped length over the radius, so its length lies in 0..1. At
    // scale 1, a finger 50 right of the centre gives steer (0.515, 0). A finger 200 above it (d =
    // (0, -200)) gives steer (0, 1).
    const elVec2 m = wheelCentre();
    const elVec2 d = p - m;
    const float clamp = kGrabRadius * scale;
    const float lengthSquared = d.x * d.x + d.y * d.y;
    const float L = lengthSquared <= clamp * clamp ? std::sqrt(lengthSquared) : clamp;
    elVec2 n = d;
    // At zero offset the direction stays (0, 0), so steer is zero and the knob goes to its rest
    // place.
    if (d.length() > 0.0f) n.normalise();
    if (!(clamp > 0.0f)) return;
    steer = elVec2(n.x, -n.y) * (L / clamp);
    // The knob's centre is put L along the direction from the wheel centre. Its corner then sits
    // kKnobHalf left of that and kKnobHalf below it.
    if (knobSprite)
        knobSprite->setPosition(m.x + L * n.x - kKnobHalf * scale, m.y + L * n.y + kKnobHalf * scale);
}

void gaHUDItemMobile::knobLook(bool held) {
    if (!knobSprite) return;
    if (held) {
        setFrameOnce(knobSprite.get(), 1);
        knobSprite->setColour(0.227f, 0.788f, 1.0f, kPressedAlpha);
    } else {
        setFrameOnce(knobSprite.get(), 0);
        knobSprite->setColour(1.0f, 1.0f, 1.0f, kIdleAlpha);
        knobAngle = 0.0f;
        knobSprite->rotation = 0.0f;
        knobSprite->markDirty();
    }
}

// This look change covers the push buttons and restart. The knob has its own look in knobLook.
void gaHUDItemMobile::buttonLook(elVisual2d* v, bool pressed) {
    if (!v) return;
    setFrameOnce(v, pressed ? 1 : 0);
    v->setAlpha(pressed ? kPressedAlpha : kIdleAlpha);
}

void gaHUDItemMobile::releaseControl(Control& c, elVisual2d* v) {
    buttonLook(v, false);
    c = Control{};
}

void gaHUDItemMobile::spin(elVisual2d* v, float& angle, const elVec2& pivot) {
    if (!v) return;
    v->rotateAboutPivot = 1;
    v->rotationPivot = pivot;
    angle += kSpinRate * realStep();
    if (angle > kMobileTwoPi) angle -= kMobileTwoPi;
    v->rotation = angle;
    v->markDirty();
}

void gaHUDItemMobile::mouseWheel(elInputDevicePC& pc) {
    const elVec2 p = pc.getMousePosition();
    // On a press, every area under the pointer is checked on its own. Restart calls
    // gaHUDGameLink::restart at once, before any release.
    if (pc.wasPressed(kLeftButton)) {
        if (canGrab(p)) {
            wheelGrab.pressed = 1;
            knobLook(true);
        }
        if (button1Area.contains(p)) {
            button1.pressed = 1;
            buttonLook(button1Sprite.get(), true);
        }
        if (button2Area.contains(p)) {
            button2.pressed = 1;
            buttonLook(button2Sprite.get(), true);
        }
        if (restartArea.contains(p)) {
            restart.pressed = 1;
            buttonLook(restartSprite.get(), true);
            gaHUDGameLink::restart(true);
        }
        // After a mode toggle the handler returns, so that update skips both the drag and the
        // release handling.
        if (modeArea.contains(p)) {
            toggleMode();
            return;
        }
    }
    // The mouse is one pointer, so a release clears every control together.
    if (wheelGrab.pressed && pc.isDown(kLeftButton)) drag(p);
    if (pc.wasReleased(kLeftButton)) {
        knobLook(false);
        wheelGrab = Control{};
        releaseControl(button1, button1Sprite.get());
        releaseControl(button2, button2Sprite.get());
        releaseControl(restart, restartSprite.get());
        modeToggle.pressed = 0;
    }
}

void gaHUDItemMobile::touchWheel(elInputDeviceTouch& device) {
    for (int32_t i = 0; i < elInputDeviceTouch::kTouchCount; ++i) {
        elVec2 p(0.0f, 0.0f);
        device.getTouchPosition(p, i);
        if (device.touchBegan(i)) {
            // Each control latches to the first touch that begins inside it, and later touches are
            // ignored while it is pressed. The mode toggle stores its touch and relies on
            // toggleMode to set pressed.
            if (!wheelGrab.pressed && canGrab(p)) {
                wheelGrab = Control{1, i};
                knobLook(true);
            }
            if (!button1.pressed && button1Area.contains(p)) {
                button1 = Control{1, i};
                buttonLook(button1Sprite.get(), true);
            }
            if (!button2.pressed && button2Area.contains(p)) {
                button2 = Control{1, i};
                buttonLook(button2Sprite.get(), true);
            }
            if (!restart.pressed && restartArea.contains(p)) {
                restart = Control{1, i};
                buttonLook(restartSprite.get(), true);
                gaHUDGameLink::restart(true);
            }
            if (!modeToggle.pressed && modeArea.contains(p)) {
                modeToggle.touch = i;
                toggleMode();
                // Returning here also skips the remaining touch slots for this update.
                return;
            }
        }
        // Only the touch that owns the grab can drag the knob. A released control has touch -1, so
        // it never matches slot i.
        if (wheelGrab.pressed && wheelGrab.touch == i && device.touchHeld(i)) drag(p);
        if (device.touchEnded(i)) {
            if (wheelGrab.touch == i) {
                knobLook(false);
                wheelGrab = Control{};
            }
            if (button1.touch == i) releaseControl(button1, button1Sprite.get());
            if (button2.touch == i) releaseControl(button2, button2Sprite.get());
            if (restart.touch == i) releaseControl(restart, restartSprite.get());
            if (modeToggle.touch == i) modeToggle = Control{};
        }
    }
}

void gaHUDItemMobile::mouseZones(elInputDevicePC& pc) {
    const elVec2 p = pc.getMousePosition();
    if (pc.wasPressed(kLeftButton)) {
        // In zone mode, button1 and button2 are driven by the left and right zones instead of
        // their sprites. Each zone's indicator is shown where it was pressed and follows the
        // pointer while the button is down.
        if (leftZone.contains(p)) {
            button1.pressed = 1;
            gaHUDSprites::show(leftIndicatorSprite.get(), true);
        }
        if (rightZone.contains(p)) {
            button2.pressed = 1;
            gaHUDSprites::show(rightIndicatorSprite.get(), true);
        }
        if (restartArea.contains(p)) {
            restart.pressed = 1;
            buttonLook(restartSprite.get(), true);
            gaHUDGameLink::restart(true);
        }
        if (modeArea.contains(p)) {
            toggleMode();
            return;
        }
    }
    if (pc.isDown(kLeftButton)) {
        if (button1.pressed && leftIndicatorSprite) leftIndicatorSprite->setPosition(p.x, p.y);
        if (button2.pressed && rightIndicatorSprite) rightIndicatorSprite->setPosition(p.x, p.y);
    }
    if (pc.wasReleased(kLeftButton)) {
        // Releasing the mouse clears both zone buttons and hides their indicators, even when only
        // one was pressed.
        button1 = button2 = Control{};
        gaHUDSprites::show(leftIndicatorSprite.get(), false);
        gaHUDSprites::show(rightIndicatorSprite.get(), false);
        releaseControl(restart, restartSprite.get());
        modeToggle.pressed = 0;
    }
}

void gaHUDItemMobile::touchZones(elInputDeviceTouch& device) {
    for (int32_t i = 0; i < elInputDeviceTouch::kTouchCount; ++i) {
        elVec2 p(0.0f, 0.0f);
        device.getTouchPosition(p, i);
        if (device.touchBegan(i)) {
            // The same rule of first touch latching applies as in touchWheel. Each indicator
            // follows only the touch that owns its zone.
            if (!button1.pressed && leftZone.contains(p)) {
                button1 = Control{1, i};
                gaHUDSprites::show(leftIndicatorSprite.get(), true);
            }
            if (!button2.pressed && rightZone.contains(p)) {
                button2 = Control{1, i};
                gaHUDSprites::show(rightIndicatorSprite.get(), true);
            }
            if (!restart.pressed && restartArea.contains(p)) {
                restart = Control{1, i};
                buttonLook(restartSprite.get(), true);
                gaHUDGameLink::restart(true);
            }
            if (!modeToggle.pressed && modeArea.contains(p)) {
                modeToggle.touch = i;
                toggleMode();
                return;
            }
        }
        if (device.touchHeld(i)) {
            if (button1.pressed && button1.touch == i && leftIndicatorSprite) leftIndicatorSprite->setPosition(p.x, p.y);
            if (button2.pressed && button2.touch == i && rightIndicatorSprite)
                rightIndicatorSprite->setPosition(p.x, p.y);
        }
        if (device.touchEnded(i)) {
            if (button1.touch == i) {
                button1 = Control{};
                gaHUDSprites::show(leftIndicatorSprite.get(), false);
            }
            if (button2.touch == i) {
                button2 = Control{};
                gaHUDSprites::show(rightIndicatorSprite.get(), false);
            }
            if (restart.touch == i) releaseControl(restart, restartSprite.get());
            if (modeToggle.touch == i) modeToggle = Control{};
        }
    }
}

void gaHUDItemMobile::update() {
    // steer is cleared here first, so it is non-zero only in updates where drag ran.
    steer = elVec2(0.0f, 0.0f);
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    elInputDevicePC* pc = device ? device->getPCInput() : nullptr;
    elInputDeviceTouch* touch = device ? device->getTouchDevice() : nullptr;
    // Only device 0 is read. When it has a PC interface, touch input is not handled.
    if (mode == wheelMode) {
        if (pc) mouseWheel(*pc);
        else if (touch) touchWheel(*touch);
    } else {
        if (pc) mouseZones(*pc);
        else if (touch) touchZones(*touch);
    }
    // The knob spins about its own centre, found from its bottom-left corner by kKnobHalf on each
    // axis.
    if (wheelGrab.pressed && knobSprite)
        spin(knobSprite.get(), knobAngle,
             elVec2(knobSprite->position.x + kKnobHalf * scale, knobSprite->position.y - kKnobHalf * scale));
    // Each indicator spins about its own position.
    if (mode == zoneMode) {
        if (button1.pressed && leftIndicatorSprite)
            spin(leftIndicatorSprite.get(), leftIndicatorAngle, leftIndicatorSprite->position);
        if (button2.pressed && rightIndicatorSprite)
            spin(rightIndicatorSprite.get(), rightIndicatorAngle, rightIndicatorSprite->position);
    }
    // Once released, the knob moves back toward its rest place in wheel mode. Each axis steps by
    // kKnobGlide times that axis of the UI size, so on a 1280-wide UI the step in x is 12.8 per
    // update.
    if (mode == wheelMode && !wheelGrab.pressed && knobSprite) {
        const elVec2 ui = uiSize();
        elVec2 at = knobSprite->position;
        if (at.x != knobRestPos.x || at.y != knobRestPos.y) {
            approachValue(at.x, knobRestPos.x, kKnobGlide * ui.x);
            approachValue(at.y, knobRestPos.y, kKnobGlide * ui.y);
            knobSprite->setPosition(at.x, at.y);
        }
    }
}
