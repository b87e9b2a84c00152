/*
 * Drives three centred sprites cut from one sheet: a dial, a steady number and a burst copy of
 * that number that grows and fades. onEvent maps the intro's countdown events to the start's
 * 3-2-1. setActive(true) starts a count from 5 to 1, which update advances each time every tween
 * has finished. All timing lives in the tween controller, and showNumber stops every tween before
 * it starts the burst, so any dial fade must be added after that call. create builds the sprites
 * and tween targets the other methods use, and destroy drops them.
 */
#include "game/hud/huditemeliminationcountdown.h"

#include "engine/graphics/graphicsdevice.h"
#include "game/audio/soundmanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsprites.h"

namespace {

struct SheetName {
    const char* set;
    const char* sprite;
};
constexpr SheetName kWarning{"BE/HUD/Elim_Countdown", "Elim_Countdown"};
constexpr SheetName kStart{"BE/HUD/countdown", "321_countdown"};
// One row of six cells: the dial, then the numbers 1..5.
constexpr int32_t kColumns = 6;
// Length of each number's burst; in the self-run count it is also the gap between numbers, since
// update steps only once all tweens have ended.
constexpr float kNumberSeconds = 0.9f;
constexpr float kDialFadeSeconds = 0.1f;
constexpr int32_t kTallyPool = 1;

// Any kind other than kWarningSheet picks the start sheet.
const SheetName& sheetFor(int32_t kind) { return kind == gaHUDItemEliminationCountdown::kWarningSheet ? kWarning : kStart; }

gaView* playerView(int32_t playerIndex) {
    gaGame* game = gaGame::instance();
    return game ? game->getView(playerIndex).get() : nullptr;
}

}  // namespace

gaHUDItemEliminationCountdown::gaHUDItemEliminationCountdown(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDEliminationCountdown) {}

gaHUDItemEliminationCountdown::~gaHUDItemEliminationCountdown() {
    if (created) destroy();
}

void gaHUDItemEliminationCountdown::create() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (graphics) {
        // Both sheets are loaded up front so that start can switch between them.
        graphics->loadTextureSet(elTextureResource(kWarning.set), false);
        graphics->loadTextureSet(elTextureResource(kStart.set), false);
    }
    const elVec2 screen = graphics ? graphics->getScreenSize(false) : elVec2(0.0f, 0.0f);
    // The dial draws lowest, then the burst copy (200), then the steady number (201); the three
    // slots below take these orders in that sequence.
    const int32_t orders[3] = {100, 200, 201};
    elSSP<elVisual2d>* slots[3] = {&dial, &numbers[0], &numbers[1]};
    gaView* view = playerView(playerIndex);
    for (int32_t i = 0; i < 3; ++i) {
        elSSP<elVisual2d> v(new elVisual2d(elTextureResource(kWarning.set), elTextureResource(kWarning.sprite)));
        v->setFrameGrid(1, kColumns);
        v->setFrame(0, true);
        v->anchor = 4;
        v->additive = 1;
        v->setPosition(screen.x * 0.5f, screen.y * 0.5f);
        // Kept as is: the sprites show from here until the HUD's first
        // visibility request decides.
        gaHUDSprites::show(v.get(), true);
        v->renderOrder = orders[i];
        if (view) view->addVisual(v.get());
        *slots[i] = v;
    }
    // numbers[0] is the burst copy, so showNumber's fade and scale reach only it; the dial and
    // numbers[1] share the steady mask used by the dial fades.
    tweens.addTarget(kSteady, dial.get());
    tweens.addTarget(kBurst, numbers[0].get());
    tweens.addTarget(kSteady, numbers[1].get());
    sheetKind = kWarningSheet;
    created = 1;
}

void gaHUDItemEliminationCountdown::destroy() {
    created = 0;
    tweens.stopTweens();
    tweens.targets.clear();
    gaView* view = playerView(playerIndex);
    for (elSSP<elVisual2d>* v : {&dial, &numbers[0], &numbers[1]}) {
        if (*v && view) view->removeVisual(v->get());
        *v = elSSP<elVisual2d>();
    }
}

void gaHUDItemEliminationCountdown::start(int32_t kind) {
    const SheetName& sheet = sheetFor(kind);
    for (elSSP<elVisual2d>* v : {&dial, &numbers[0], &numbers[1]}) {
        if (!*v) continue;
        (*v)->setTextureSet(elTextureResource(sheet.set));
        (*v)->setTexture(elTextureResource(sheet.sprite));
        (*v)->setFrame(0, true);
    }
    sheetKind = kind;
}

float gaHUDItemEliminationCountdown::dialAlpha() const { return dial ? dial->colour.w : 0.0f; }

void gaHUDItemEliminationCountdown::playTally() {
    if (gaSoundManager* sounds = gaSoundManager::instance())
        sounds->playPooledSound(-1, elVec3(0.0f, 0.0f, 0.0f), kTallyPool, 1, 1.0f);
}

void gaHUDItemEliminationCountdown::showNumber(int32_t n) {
    count = n;
    // Stopping every tween also cuts a running dial fade, so callers that want one add it after
    // this call.
    tweens.stopTweens();
    tweens.addFade(kBurst, 1.0f, 0.0f, kNumberSeconds);
    tweens.addScale(kBurst, kNumberSeconds, 1.0f, 1.0f, 3.0f, 3.0f);
    // Frame n is the number n because cell 0 of the row is the dial: 3 shows the fourth cell.
    for (elSSP<elVisual2d>& v : numbers)
        if (v) v->setFrame(n);
    playTally();
}

void gaHUDItemEliminationCountdown::update() {
    tweens.update(stepTimeUnscaled);
    // Nothing advances while any tween runs, so each number holds for the burst's 0.9 s.
    if (!tweens.tweens.empty()) return;
    // In mode 0 the count runs itself: after activation at 5 it shows 4, 3, 2 and 1 at 0.9 s steps
    // and hides once count reaches 0, about 4.5 s in. In the other modes the dial fades out once
    // the burst ends.
    if (mode == 0) {
        --count;
        if (count > 0) showNumber(count);
        else setVisible(false);
    } else if (dialAlpha() != 0.0f) {
        tweens.addFade(kSteady, 1.0f, 0.0f, kDialFadeSeconds);
    }
}

void gaHUDItemEliminationCountdown::onEvent(int32_t event, bool) {
    // A repeated event is ignored.
    if (event == mode) return;
    mode = event;
    // Events 4, 3 and 2 show 3, 2 and 1; any other event ends the countdown and returns to mode 0.
    const int32_t number = event == 2 ? 1 : event == 3 ? 2 : event == 4 ? 3 : 0;
    const float from = dialAlpha();
    if (number > 0) {
        showNumber(number);
        setVisible(true);
        active = 1;
        if (from != 1.0f) tweens.addFade(kSteady, from, 1.0f, kDialFadeSeconds);
    } else {
        count = 0;
        active = 0;
        mode = 0;
        setVisible(false);
        if (from != 0.0f) tweens.addFade(kSteady, from, 0.0f, kDialFadeSeconds);
    }
}

void gaHUDItemEliminationCountdown::setActive(bool on) {
    // Only a change from inactive starts the count at 5; a repeated activation only reapplies
    // visibility.
    if (on && !active) {
        showNumber(5);
        const float from = dialAlpha();
        if (from != 1.0f) tweens.addFade(kSteady, from, 1.0f, kDialFadeSeconds);
    }
    active = on ? 1 : 0;
    setVisible(on);
}

void gaHUDItemEliminationCountdown::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elSSP<elVisual2d>* v : {&dial, &numbers[0], &numbers[1]}) gaHUDSprites::show(v->get(), on);
}

void gaHUDItemEliminationCountdown::show(bool hide, float, float, bool) {
    // No transition runs: a show puts back what the activity asks for, a hide
    // parks the item in Flashing until the next show request.
    if (!hide) {
        setVisible(active != 0);
        state = Shown;
    } else {
        setVisible(false);
        state = Flashing;
    }
}

void gaHUDItemEliminationCountdown::applyAlpha(float value) {
    alpha = value;
    for (elSSP<elVisual2d>* v : {&dial, &numbers[0], &numbers[1]})
        if (*v) (*v)->setAlpha(value);
}

// count is restored before setActive(false), which hides the sprites without showing a number.
void gaHUDItemEliminationCountdown::reset() {
    mode = 0;
    count = 5;
    tweens.stopTweens();
    setActive(false);
}
