/*
 * Builds the hot-seat banner. create loads the driver-coloured texture set and the hot-seat icon
 * set, makes four layout sprites and a text visual, and lays out the current seat's name in the
 * driver colour. show does not animate: it starts a transition and then sets the final state at
 * once, and it reads the name again whenever the banner appears, so a new turn's name is picked
 * up. setVisible and destroy act on the same five visuals.
 */
#include "game/hud/hotseat/huditemhotseatplayername.h"

#include <string>

#include "engine/core/math/colour.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/base/gameview.h"
#include "game/hud/hotseat/hotseatname.h"
#include "game/hud/hudids.h"
#include "game/hud/hudlayoutsprite.h"
#include "game/hud/hudsprites.h"
#include "game/ui/layoutmanager.h"

gaHUDItemHotSeatPlayerName::gaHUDItemHotSeatPlayerName(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDHotSeatName) {}

gaHUDItemHotSeatPlayerName::~gaHUDItemHotSeatPlayerName() {
    if (created) destroy();
}

void gaHUDItemHotSeatPlayerName::create() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    setDriverColourTexture(textureSet, "BE/HUD/");
    elColour c;
    getDriverColour(-1, c);
    driverColour = elVec4(c.r, c.g, c.b, c.a);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(textureSet, false);
        graphics->loadTextureSet(elTextureResource(kHotSeatIconSet), false);
    }
    // The set name is held in a std::string so that its c_str stays valid through the sprite calls
    // below. An invalid set gives an empty name.
    const std::string set = textureSet.isValid() ? textureSet.c_str() : "";

    backing = gaMakeLayoutSprite("hs_backing", set.c_str(), "ui_cutup_bg", 5, 5, view).visual;
    // The UVs are flipped on the first axis only, and the accent and end cap below are flipped the
    // same way.
    if (backing) backing->flipUv(true, false);
    backingAccent = gaMakeLayoutSprite("hs_backingAccent", set.c_str(), "ui_cutup_bg", 5, 10, view).visual;
    if (backingAccent) backingAccent->flipUv(true, false);
    endCap = gaMakeLayoutSprite("hs_BGEndCap", set.c_str(), "ui_cutup", 4, 15, view).visual;
    if (endCap) {
        endCap->secondLayer = 1;
        endCap->flipUv(true, false);
    }
    icon = gaMakeLayoutSprite("hs_graphic", kHotSeatIconSet, kHotSeatIconTexture, 4, 20, view).visual;
    if (icon) icon->secondLayer = 1;

    // The name point is read before refreshName because buildText lays the text out at
    // namePosition.
    namePosition = gaHUDSprites::layoutPoint("hs_text");
    nameText = elSSP<elVisual2d>(new elVisual2d());
    refreshName();
    nameText->anchor = 5;
    nameText->secondLayer = 1;
    nameText->setColour(driverColour.x, driverColour.y, driverColour.z, driverColour.w);
    nameText->renderOrder = 20;
    if (view) view->addVisual(nameText.get());
    layout();
    // created is set last. The destructor and the HUD's loops test it before calling destroy,
    // reset or show.
    created = 1;
}

void gaHUDItemHotSeatPlayerName::destroy() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    // The same five visuals that setVisible walks. Each one is dropped from the player's view.
    for (elSSP<elVisual2d>* v : {&backing, &backingAccent, &endCap, &icon, &nameText}) gaDropVisual(*v, view);
    created = 0;
}

void gaHUDItemHotSeatPlayerName::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elSSP<elVisual2d>* v : {&backing, &backingAccent, &endCap, &icon, &nameText})
        gaHUDSprites::show(v->get(), on);
}

// The state is overwritten right after startTransition, so the item is never Showing or Hiding and
// the HUD's update never calls updateTransition for it.
void gaHUDItemHotSeatPlayerName::show(bool hide, float duration_, float delay_, bool) {
    duration = duration_;
    startTransition(hide ? 1 : 0, delay_);
    // The banner has no pose or fade to animate: it is there or gone at once.
    if (!hide) {
        refreshName();
        setActive(true);
        state = Shown;
    } else {
        setActive(false);
        state = Hidden;
    }
}

void gaHUDItemHotSeatPlayerName::refreshName() {
    elSSP<elUIFont> font = gaHotSeatNameFont();
    // Without a font or a text visual, the text keeps whatever it last held.
    if (!font || !nameText) return;
    font->buildText(gaHotSeatCurrentName(), nameText.get(), namePosition, kTextAlignRight, kTextVAlignMiddle,
                    kHotSeatNameWrap, font->lineHeight);
}
