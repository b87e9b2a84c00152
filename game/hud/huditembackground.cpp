/*
 * Builds the backdrop on the game's overlay view and places it. Show requests set the state
 * directly, with no transition, and only outside events. The item keeps its sprite until destroy
 * removes it from the view.
 */
#include "game/hud/huditembackground.h"

#include <string>

#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsprites.h"
#include "game/ui/layoutmanager.h"

namespace {
constexpr float kBackgroundDesignX = 150.0f;
constexpr float kBackgroundDesignY = 220.0f;

// A missing event set-up counts as being outside an event.
bool inEvent() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->mode != 0;
}

elSSP<gaView> overlayView() {
    gaGame* game = gaGame::instance();
    return game ? game->getOverlayView() : elSSP<gaView>();
}
}  // namespace

gaHUDItemBackground::gaHUDItemBackground(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDBackground) {}

gaHUDItemBackground::~gaHUDItemBackground() {
    if (created) destroy();
}

void gaHUDItemBackground::create() {
    created = 1;
    setDriverColourTexture(hudSheet, "BE/HUD/");
    // hudSheet keeps the HUD texture, while the copy becomes the bottom-screen texture outside
    // events.
    elTextureResource set = hudSheet;
    if (!inEvent()) setDriverColourTexture(set, "Common/Bottom_Screens/");
    // Without the game's overlay view there is nowhere to draw: no backdrop.
    if (elSSP<gaView> view = overlayView()) {
        backdrop = elSSP<elVisual2d>(new elVisual2d(set, elTextureResource("bttm_screen")));
        backdrop->setPosition(0.0f, 0.0f);
        backdrop->anchor = 0;
        backdrop->renderOrder = 0;
        gaHUDSprites::show(backdrop.get(), true);
        view->addVisual(backdrop.get());
    }
    layout();
    setActive(true);
    setVisible(true);
}

void gaHUDItemBackground::destroy() {
    created = 0;
    // If the overlay view is gone, the sprite is only dropped and not removed from any view.
    if (backdrop)
        if (elSSP<gaView> view = overlayView()) view->removeVisual(backdrop.get());
    backdrop = elSSP<elVisual2d>();
}

void gaHUDItemBackground::layout() {
    // The hidden pose uses design coordinates and the shown pose the HUD's mapping; with scale 0.5
    // and origin (10, 20), the shown pose is (85, 130).
    designPos = hiddenPos = currentPos = elVec2(kBackgroundDesignX, kBackgroundDesignY);
    shownPos = hud ? elVec2(kBackgroundDesignX * hud->scale.x + hud->origin.x,
                            kBackgroundDesignY * hud->scale.y + hud->origin.y)
                   : designPos;
}

void gaHUDItemBackground::show(bool hide, float, float, bool) {
    // Duration and delay are ignored, and the state jumps straight to Shown or Hidden.
    if (inEvent()) return;
    if (!hide) {
        setActive(true);
        state = Shown;
    } else {
        setActive(false);
        state = Hidden;
    }
}

void gaHUDItemBackground::setVisible(bool on) {
    visible = on ? 1 : 0;
    gaHUDSprites::show(backdrop.get(), on);
}

void gaHUDItemBackground::reset() { setVisible(visible != 0); }

void gaHUDItemBackground::applyAlpha(float value) {
    alpha = value;
    if (backdrop) backdrop->setAlpha(value);
}
