/*
 * Creates the pad and its two knobs and turns the pointer of input device 0 into steer and
 * throttle on each update. The pointer shows either the touch knob under it, when inside the pad
 * rectangle, or the idle knob. Visibility of the pad sprite itself depends on a race flag read
 * through the game link.
 */
#include "game/hud/huditemcarcontrol.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsprites.h"
#include "game/ui/layoutmanager.h"

namespace {
// Cut-up regions are given in sheet pixels and divided by this size; for example x 394 becomes
// about 0.385.
constexpr float kCarControlSheet = 1024.0f;

void giveContext(elVisual2d* v) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->createVisualContext(v, 0);
}

elSSP<elVisual2d> cutupKnob(const elTextureResource& sheet, float l, float t, float r, float b) {
    elSSP<elVisual2d> v(new elVisual2d(sheet, elTextureResource("ui_cutup")));
    v->setFrameRegion(elVec2(l / kCarControlSheet, t / kCarControlSheet),
                      elVec2(r / kCarControlSheet, b / kCarControlSheet));
    v->setFrameGrid(1, 1);
    v->setFrame(0, true);
    v->additive = 1;
    return v;
}
}  // namespace

gaHUDItemCarControl::gaHUDItemCarControl(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDCarControl) {}

void gaHUDItemCarControl::create() {
    setDriverColourTexture(hudSheet, "BE/HUD/");
    padMin = elVec2(10.0f, 67.0f);
    padMax = elVec2(310.0f, 231.0f);
    padCentre = elVec2(160.0f, 149.0f);

    pad = elSSP<elVisual2d>(new elVisual2d(hudSheet, elTextureResource("bttm_screen")));
    gaHUDSprites::show(pad.get(), true);
    pad->setPosition(0.0f, 0.0f);
    pad->anchor = 0;
    pad->renderOrder = 1;
    giveContext(pad.get());

    idleKnob = cutupKnob(hudSheet, 394.0f, 14.0f, 552.0f, 244.0f);
    idleKnob->setPosition(127.0f, 118.0f);
    idleKnob->anchor = 0;
    idleKnob->renderOrder = 10;
    gaHUDSprites::show(idleKnob.get(), false);
    giveContext(idleKnob.get());

    touchKnob = cutupKnob(hudSheet, 258.0f, 66.0f, 368.0f, 174.0f);
    // Stays at (-100, -100) until the pointer first enters the pad.
    touchKnob->setPosition(-100.0f, -100.0f);
    touchKnob->anchor = 4;
    touchKnob->renderOrder = 15;
    gaHUDSprites::show(touchKnob.get(), false);
    giveContext(touchKnob.get());
    created = 1;
}

void gaHUDItemCarControl::update() {
    // Both values are cleared first, so they read zero with no device or with the pointer outside
    // the pad.
    steer = throttle = 0.0f;
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    if (!device) return;
    const elVec2 p = device->getPointerPosition();
    // Edges count as inside.
    const bool inside = p.x >= padMin.x && p.x <= padMax.x && p.y >= padMin.y && p.y <= padMax.y;
    if (inside) {
        const float w = padMax.x - padMin.x, h = padMax.y - padMin.y;
        gaHUDSprites::show(idleKnob.get(), false);
        if (touchKnob) touchKnob->setPosition(p.x, p.y);
        gaHUDSprites::show(touchKnob.get(), true);
        // Each axis maps to -1..1 about the pad's middle, with up giving a positive throttle. For
        // x from 10 to 310, p.x 235 gives steer (235-10-150)/150 = 0.5. For y from 67 to 231, p.y
        // 108 gives throttle 41/82 = 0.5.
        steer = (p.x - padMin.x - w * 0.5f) / (w * 0.5f);
        throttle = -(p.y - padMin.y - h * 0.5f) / (h * 0.5f);
    } else {
        gaHUDSprites::show(touchKnob.get(), false);
        gaHUDSprites::show(idleKnob.get(), true);
    }
}

void gaHUDItemCarControl::setVisible(bool on) {
    visible = on ? 1 : 0;
    // While the flag is false the pad keeps the state it had, which after create is shown. A show
    // reveals both knobs until the next update hides one of them.
    if (gaHUDGameLink::padFollows()) gaHUDSprites::show(pad.get(), on);
    gaHUDSprites::show(idleKnob.get(), on);
    gaHUDSprites::show(touchKnob.get(), on);
}

void gaHUDItemCarControl::applyAlpha(float value) {
    alpha = value;
    for (elSSP<elVisual2d>* v : {&pad, &idleKnob, &touchKnob})
        if (*v) (*v)->setAlpha(value);
}

void gaHUDItemCarControl::reset() {
    steer = throttle = 0.0f;
    setVisible(visible != 0);
}
