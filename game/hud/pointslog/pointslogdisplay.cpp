// What the stunt points log puts on screen: the entry's title and value with
// its backing, the live digits and units, the multiplier text, the sparks of
// a banked chain, four log lines and the score counter with its panel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudsprites.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/ui/layoutmanager.h"

namespace {

// Orange marks the title and the newest line, green positive values, and red negative values.
const elColour kTitleOrange(0.96f, 0.54f, 0.2f, 1.0f);
const elColour kPositive(0.0f, 1.0f, 0.0f, 1.0f);
const elColour kNegative(1.0f, 0.0f, 0.0f, 1.0f);

// Main controller group bits.
constexpr uint32_t kTitleBits = 64, kValueBits = 128, kBackingBits = 1024, kLiveBits = 1048576,
                   kMultiplierBits = 2097152;
// The two bars, the six frame pieces (one bit each, the right ones first) and the end caps.
constexpr uint32_t kBarBits[2] = {2048, 4096};
// Piece i uses kFirstPieceBit << i, that is 8192 up to 262144. This stays below kEndCapBits and
// clear of every other main bit.
constexpr uint32_t kFirstPieceBit = 8192, kEndCapBits = 524288;
// The frame pieces' regions, each drawn on the right and on the left, and
// their places from the backing.
constexpr float kPieceRegions[3][4] = {{260, 6, 23, 8}, {285, 6, 28, 8}, {315, 6, 77, 8}};
// Right pieces sit at plus this offset, 28 above the anchor. Left pieces sit at minus it, 28
// below.
constexpr float kPieceOffsets[3] = {110, 143, 201};
// How far (in screen widths) each right piece comes in from its left; the
// left ones come in from their right.
constexpr float kPieceTravel[3] = {0.3f, 0.4f, 0.5f};
// Line controller bits of slots 0..3 and the side value.
constexpr uint32_t kLineBits[4] = {16, 8, 4, 2};
// The log's sprites draw at one order; its texts one above it, so a title or
// figure always lies over the backing, bars, rings and caps it stands on
// (within one order the sprites of a sheet would draw after the fonts).
constexpr int32_t kSpriteOrder = 20, kTextOrder = kSpriteOrder + 1;

// Null when there is no game, in which case visuals are built but never added to a view.
gaView* viewOf(int32_t player) {
    gaGame* game = gaGame::instance();
    return game ? game->getView(player).get() : nullptr;
}

// The score panel, its caption and the counter digits are built only for event types other than
// these.
bool hasScorePanel(int32_t eventType) { return eventType != 0 && eventType != 10 && eventType != 29 && eventType != 30; }

// A sheet rectangle in 1024 x 1024 pixels as the sprite's region.
void setRegion(elVisual2d& v, float x, float y, float w, float h) {
    // For example, x 0 with width 248 maps to u from 0 to 0.2421875.
    v.setFrameRegion(elVec2(x / 1024.0f, y / 1024.0f), elVec2((x + w) / 1024.0f, (y + h) / 1024.0f));
}

// Every sprite starts hidden. Callers show it when its part of the log is needed.
elSSP<elVisual2d> makeSprite(const elTextureResource& set, const char* texture, int32_t order) {
    elSSP<elVisual2d> v(new elVisual2d(set, elTextureResource(texture)));
    // Cell 0 of its region: a sprite left without a frame draws the whole
    // sheet squeezed into its box.
    v->setFrame(0, true);
    v->anchor = 4;
    v->renderOrder = order;
    gaHUDSprites::show(v.get(), false);
    return v;
}

// May return null, and callers check. Texts start hidden, on the layer above the sprites.
elSSP<elUIItemText> makeText(const char* text, int32_t font, int32_t align, float width, const elColour& colour,
                             int32_t player) {
    elSSP<elUIItemText> t = elUIItemText::create(text, 0.0f, 0.0f, font, align, 1, width, -1.0f);
    if (!t) return t;
    t->setColour(colour);
    t->setVisible(false);
    t->layer = kTextOrder;
    gaHUDSprites::attachText(t.get(), player);
    return t;
}

}  // namespace

void gaHUDItemPointsLog::create() {
    // created tells the destructor that destroy must run.
    created = 1;
    logQueue.clear();
    logQueue.reserve(16);
    chainQueue.clear();
    chainQueue.reserve(15);
    // The sheet and the tint both follow the driver's colour.
    textureSet = gaHUDSprites::driverSheet(world->driverColour());
    tint = gaHUDSprites::driverTint(world->driverColour());
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(textureSet, false);
        float w = 0.0f, h = 0.0f;
        // A sheet of size 0 leaves the factor unknown.
        if (graphics->findTexture(textureSet, "ui_cutup", w, h) && w > 0.0f && std::isfinite(w)) sheetFactor = w / 1024.0f;
    }
    gaView* view = viewOf(playerIndex);
    for (int32_t i = 0; i < 4; ++i) {
        // Placeholder texts, replaced when lines are shown.
        lineTexts[i] = makeText("NULL +0", 9, 1, 608.0f, tint, playerIndex);
        if (lineTexts[i]) lineTweens.addTarget(kLineBits[i], lineTexts[i].get());
    }
    sideValue = makeText("+0", 9, 1, 608.0f, kTitleOrange, playerIndex);
    if (sideValue) lineTweens.addTarget(32, sideValue.get());
    // Without a score panel, caption, panel and counterDigits stay null, and every later use
    // checks for them.
    if (hasScorePanel(world->eventType())) {
        // The caption keeps at most 24 characters of its text.
        std::string points = world->text("HUD_Points");
        if (points.size() > 24) points.resize(24);
        caption = makeText(points.c_str(), 8, 0, 632.0f, elColour(1.0f, 1.0f, 1.0f, 0.3f), playerIndex);
        if (caption) caption->setScale(elVec2(0.8f, 0.8f));
        panel = makeSprite(textureSet, "ui_cutup_bg", kSpriteOrder);
        setRegion(*panel, 0, 178, 248, 155);
        if (view) view->addVisual(panel.get());
        for (elSSP<elVisual2d>& d : counterDigits) {
            d = makeSprite(textureSet, "ui_cutup", kSpriteOrder);
            setRegion(*d, 0, 905, 426, 35);
            // Sixteen cells across 426 px: 0-9 are digits, 14 the separator and 15 the minus sign,
            // as counterGlyphs uses them.
            d->setFrameGrid(1, 16);
            d->setFrame(0, true);
            d->additive = 1;
            if (view) view->addVisual(d.get());
        }
    }
    // Placeholder texts, replaced by displayEntrySetUp before an entry is shown.
    title = makeText("MEGA POINTS", 3, 2, 800.0f, kTitleOrange, playerIndex);
    value = makeText("+Bajillion", 3, 0, 800.0f, kPositive, playerIndex);
    units = makeText("ft", 5, 2, 608.0f, elColour(1, 1, 1, 1), playerIndex);
    multiplierText = makeText("x1", 3, 1, 608.0f, elColour(1, 1, 1, 1), playerIndex);
    if (title) mainTweens.addTarget(kTitleBits, title.get());
    if (value) mainTweens.addTarget(kValueBits, value.get());
    if (units) mainTweens.addTarget(kLiveBits, units.get());
    if (multiplierText) mainTweens.addTarget(kMultiplierBits, multiplierText.get());
    backing = makeSprite(textureSet, "ui_cutup_bg", kSpriteOrder);
    setRegion(*backing, 479, 0, 400, 40);
    if (view) view->addVisual(backing.get());
    mainTweens.addTarget(kBackingBits, backing.get());
    for (elSSP<elVisual2d>& d : liveDigits) {
        d = makeSprite(textureSet, "ui_cutup", kSpriteOrder);
        setRegion(*d, 0, 762, 700, 61);
        // Sixteen frames, of which displayLive uses only 0-9.
        d->setFrameGrid(1, 16);
        d->setFrame(0, true);
        d->setScale(0.72f, 0.72f);
        if (view) view->addVisual(d.get());
    }
    // The backings the two rings turn over: the multiplier's under its figure,
    // the grace time's beside it.
    multiplierBacking = makeSprite(textureSet, "ui_cutup_bg", kSpriteOrder);
    setRegion(*multiplierBacking, 0, 345, 128, 128);
    graceBacking = makeSprite(textureSet, "ui_cutup_bg", kSpriteOrder);
    setRegion(*graceBacking, 129, 346, 128, 256);
    // Both backings share the multiplier bits, so they fade together with the multiplier text and
    // the rings.
    for (elSSP<elVisual2d>* b : {&multiplierBacking, &graceBacking}) {
        if (view) view->addVisual(b->get());
        mainTweens.addTarget(kMultiplierBits, b->get());
    }
    // The two rings: the chain multiplier and the grace time left.
    graceArc.sweep = graceArc.divisor = 3.14159265f;
    graceArc.innerRadius = elVec2(32, 32);
    graceArc.outerFrom = elVec2(64, 64);
    graceArc.outerTo = elVec2(148, 148);
    graceArc.textureCentre = elVec2(74, 74);
    graceArc.textureSize = elVec2(148, 148);
    multiplierRing = makeSprite(textureSet, "ChainFill", kSpriteOrder);
    graceRing = makeSprite(textureSet, "Timer_Fill", kSpriteOrder);
    for (elSSP<elVisual2d>* ring : {&multiplierRing, &graceRing}) {
        (*ring)->additive = 1;
        (*ring)->polygon.resize(2 * gaMeterArc::kPairs);
        if (view) view->addVisual(ring->get());
        mainTweens.addTarget(kMultiplierBits, ring->get());
    }
    for (int32_t i = 0; i < 2; ++i) {
        bars[i] = makeSprite(textureSet, "ui_cutup", kSpriteOrder);
        setRegion(*bars[i], 260, 0, 444, 4);
        if (view) view->addVisual(bars[i].get());
        mainTweens.addTarget(kBarBits[i], bars[i].get());
    }
    for (int32_t i = 0; i < 6; ++i) {
        const float* r = kPieceRegions[i % 3];
        framePieces[i] = makeSprite(textureSet, "ui_cutup", kSpriteOrder);
        setRegion(*framePieces[i], r[0], r[1], r[2], r[3]);
        if (view) view->addVisual(framePieces[i].get());
        mainTweens.addTarget(kFirstPieceBit << i, framePieces[i].get());
    }
    endCaps = makeSprite(textureSet, "Endcaps", kSpriteOrder);
    // Two end-cap frames, chosen in displayAppear.
    endCaps->setFrameGrid(1, 2);
    endCaps->setFrame(0, true);
    if (view) view->addVisual(endCaps.get());
    mainTweens.addTarget(kEndCapBits, endCaps.get());
    for (int32_t i = 0; i < 12; ++i) {
        sparks[i] = makeSprite(textureSet, "ui_cutup", kSpriteOrder);
        setRegion(*sparks[i], 830, 0, 27, 33);
        sparks[i]->additive = 1;
        if (view) view->addVisual(sparks[i].get());
        // Each spark has its own bit (1 up to 2048), so displayBurst can send each one on its own
        // path.
        burstTweens.addTarget(1u << i, sparks[i].get());
    }
    // Places everything once it exists. finishedValues is cleared last.
    layout();
    finishedValues.clear();
}

void gaHUDItemPointsLog::destroy() {
    // Live pointers go first, so no pointer into gameplay survives destruction.
    dropLivePointers();
    chainQueue.clear();
    logQueue.clear();
    // The controllers stop and forget their targets before the visuals they point at are released.
    for (gaVisualController* c : {&mainTweens, &lineTweens, &burstTweens}) {
        c->stopTweens();
        c->targets.clear();
    }
    // Cleared so the destructor does not run this again.
    created = 0;
    gaView* view = viewOf(playerIndex);
    auto dropSprite = [&](elSSP<elVisual2d>& v) {
        if (v && view) view->removeVisual(v.get());
        v = elSSP<elVisual2d>();
    };
    auto dropText = [&](elSSP<elUIItemText>& t) { gaHUDSprites::removeText(t, playerIndex); };
    dropSprite(backing);
    dropSprite(panel);
    dropSprite(multiplierRing);
    dropSprite(graceRing);
    dropSprite(multiplierBacking);
    dropSprite(graceBacking);
    for (auto& v : liveDigits) dropSprite(v);
    for (auto& v : counterDigits) dropSprite(v);
    for (auto& v : sparks) dropSprite(v);
    for (auto& v : bars) dropSprite(v);
    for (auto& v : framePieces) dropSprite(v);
    dropSprite(endCaps);
    for (auto& t : lineTexts) dropText(t);
    dropText(title);
    dropText(value);
    dropText(sideValue);
    dropText(caption);
    dropText(units);
    dropText(multiplierText);
}

void gaHUDItemPointsLog::layout() {
    elVec2 p(0.0f, 0.0f);
    if (gaLayoutManager* layouts = gaLayoutManager::instance()) {
        elMatrix43 m;
        // The layout element's translation row gives the log's base point. The screen origin is
        // used if there is none.
        if (layouts->getElementPosition("logBacking", m)) p = elVec2(m.row[3].x, m.row[3].y);
    }
    const elVec2 screen = getUIScreenSize(false);
    const float f = sheetFactor > 0.0f ? sheetFactor : 1.0f;
    shownPos = currentPos = p;
    // The hidden position is the base point mapped through the HUD's scale and origin.
    hiddenPos = elVec2(p.x * (hud ? hud->scale.x : 1.0f) + (hud ? hud->origin.x : 0.0f),
                       p.y * (hud ? hud->scale.y : 1.0f) + (hud ? hud->origin.y : 0.0f));
    logBase = elVec2(p.x, p.y + 10.0f);
    // For example, base (900, 50) on a 1280 x 720 screen puts the anchor at (772, 266).
    anchor = elVec2(p.x - 0.1f * screen.x, p.y + 0.3f * screen.y);
    if (backing) backing->setPosition(anchor.x, anchor.y);
    if (title) title->setPosition(elVec2(anchor.x + 10.0f, anchor.y));
    if (value) value->setPosition(elVec2(anchor.x + 45.0f, anchor.y));
    for (int32_t k = 0; k < 5; ++k)
        if (liveDigits[k]) liveDigits[k]->setPosition(anchor.x + 265.0f - 30.0f * k, anchor.y);
    if (units) units->setPosition(elVec2(anchor.x + 315.0f, anchor.y));
    if (multiplierText) multiplierText->setPosition(elVec2(anchor.x + 400.0f, anchor.y));
    if (multiplierRing) multiplierRing->setPosition(anchor.x + 400.0f, anchor.y);
    if (graceRing) graceRing->setPosition(anchor.x + 397.0f, anchor.y);
    if (multiplierBacking) multiplierBacking->setPosition(anchor.x + 400.0f, anchor.y);
    if (graceBacking) graceBacking->setPosition(anchor.x + 435.0f, anchor.y);
    barPlaces[0] = elVec2(anchor.x, anchor.y + 20.0f);
    barPlaces[1] = elVec2(anchor.x, anchor.y - 20.0f);
    for (int32_t i = 0; i < 3; ++i) {
        piecePlaces[i] = elVec2(anchor.x + kPieceOffsets[i], anchor.y - 28.0f);
        piecePlaces[i + 3] = elVec2(anchor.x - kPieceOffsets[i], anchor.y + 28.0f);
    }
    for (int32_t i = 0; i < 2; ++i)
        if (bars[i]) bars[i]->setPosition(barPlaces[i].x, barPlaces[i].y);
    for (int32_t i = 0; i < 6; ++i)
        if (framePieces[i]) framePieces[i]->setPosition(piecePlaces[i].x, piecePlaces[i].y);
    if (endCaps) endCaps->setPosition(anchor.x + 420.0f, anchor.y);
    for (int32_t i = 0; i < 12; ++i)
        // Kept as is: spark i sits at angle i taken in radians.
        if (sparks[i])
            sparks[i]->setPosition(anchor.x + 400.0f + 50.0f * std::sin(float(i)), anchor.y + 50.0f * std::cos(float(i)));
    // The counter starts 42 x 17 sheet units inside the panel's corner.
    counterOrigin = elVec2(p.x - 580.0f * f + 42.0f * f, p.y + 120.0f * f + 17.0f * f);
    if (panel) panel->setPosition(p.x - 580.0f * f, p.y + 120.0f * f);
    if (caption) caption->setPosition(elVec2(p.x - 580.0f * f + 50.0f * f, p.y + 120.0f * f - 20.0f * f));
    for (int32_t i = 0; i < 4; ++i)
        if (lineTexts[i]) lineTexts[i]->setPosition(elVec2(logBase.x, logBase.y + 25.0f * f * (i + 1)));
    // Redrawing the counter places its digits at the new origin.
    displayCounter(shownTotal);
}

void gaHUDItemPointsLog::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i)
        if (lineTexts[i]) lineTexts[i]->setVisible(on && !lines[i].empty());
    const bool panelShown = on && showScorePanel;
    if (panel) gaHUDSprites::show(panel.get(), panelShown);
    if (caption) caption->setVisible(panelShown);
    displayCounter(shownTotal);
    // Hidden here even though displayCounter already hid them, so a hidden panel never leaves
    // digits behind.
    if (!panelShown)
        for (auto& d : counterDigits)
            if (d) gaHUDSprites::show(d.get(), false);
    if (on) {
        // An entry in progress is set up again, because the parts of the display were hidden while
        // the item was invisible.
        if (!chainQueue.empty() && mode != 0) displayEntrySetUp();
    } else {
        if (title) title->setVisible(false);
        if (value) value->setVisible(false);
        if (sideValue) sideValue->setVisible(false);
        if (units) units->setVisible(false);
        if (multiplierText) multiplierText->setVisible(false);
        if (backing) gaHUDSprites::show(backing.get(), false);
        gaHUDSprites::show(multiplierRing.get(), false);
        gaHUDSprites::show(graceRing.get(), false);
        gaHUDSprites::show(multiplierBacking.get(), false);
        gaHUDSprites::show(graceBacking.get(), false);
        for (auto& d : liveDigits)
            if (d) gaHUDSprites::show(d.get(), false);
        for (auto& s : sparks)
            if (s) gaHUDSprites::show(s.get(), false);
        for (auto& b : bars)
            if (b) gaHUDSprites::show(b.get(), false);
        for (auto& p : framePieces)
            if (p) gaHUDSprites::show(p.get(), false);
        if (endCaps) gaHUDSprites::show(endCaps.get(), false);
    }
}

void gaHUDItemPointsLog::show(bool hide, float seconds, float delay, bool) {
    // Hiding starts transition 1 and showing transition 0, after the given delay.
    duration = seconds;
    startTransition(hide ? 1 : 0, delay);
    setVisible(!hide);
}

void gaHUDItemPointsLog::applyAlpha(float a) {
    alpha = a;
    // Only the lines, the panel, the caption and the counter follow the item's alpha. The entry's
    // parts keep the alpha their tweens give them.
    for (int32_t i = 0; i < 4; ++i)
        if (lineTexts[i]) lineTexts[i]->setAlpha(a);
    if (panel) panel->setAlpha(a);
    if (caption) caption->setAlpha(a);
    for (auto& d : counterDigits)
        if (d) d->setAlpha(a);
}

// ---- entry steps ---------------------------------------------------------

void gaHUDItemPointsLog::displayEntrySetUp() {
    if (chainQueue.empty()) return;
    const PointsMessage& e = chainQueue.front();
    const std::string label = world->text(labelKey(e, true, false).c_str());
    // A live entry gets no value text, because its digits show the number.
    const std::string number = (e.live && isLive(e.id)) ? std::string() : valueText(e);
    const elVec2 screen = getUIScreenSize(false);
    if (title) {
        title->setText(label.c_str());
        float scale = 1.0f, offset = 0.0f;
        titlePlacement(title->size.x, screen.x, e.live != nullptr && isLive(e.id), scale, offset);
        title->setScale(elVec2(scale, scale));
        title->setPosition(elVec2(anchor.x + 10.0f + offset, anchor.y));
        // Title, value, backing, bars and pieces start at alpha 0, so displayAppear's fades bring
        // them in.
        title->setAlpha(0.0f);
        title->setVisible(visible != 0);
    }
    if (value) {
        value->setText(number.c_str());
        // The slalom time hit (62) always starts with a minus, so it stays green.
        const bool negative = !number.empty() && number[0] == '-' && e.id != 62;
        value->setColour(negative ? kNegative : kPositive);
        value->setAlpha(0.0f);
        // Top speed never shows a value text.
        value->setVisible(visible != 0 && e.id != 103);
    }
    if (backing) {
        backing->setAlpha(0.0f);
        gaHUDSprites::show(backing.get(), visible != 0);
    }
    for (elSSP<elVisual2d>* piece : {&bars[0], &bars[1], &framePieces[0], &framePieces[1], &framePieces[2],
                                     &framePieces[3], &framePieces[4], &framePieces[5]})
        if (*piece) {
            (*piece)->setAlpha(0.0f);
            gaHUDSprites::show(piece->get(), visible != 0);
        }
    if (endCaps) {
        endCaps->setAlpha(1.0f);
        gaHUDSprites::show(endCaps.get(), false);
    }
    if (units) units->setVisible(false);
    for (auto& d : liveDigits)
        if (d) gaHUDSprites::show(d.get(), false);
    // Resetting the remembered value makes the next displayLive redraw even an unchanged number.
    shownLive = -1;
}

void gaHUDItemPointsLog::displayAppear(bool nextInChain) {
    const PointsMessage& e = chainQueue.front();
    // Backing, title and value fade in over 0.05 s.
    mainTweens.addFade(kBackingBits | kTitleBits | kValueBits, 0.0f, 1.0f, 0.05f);
    // A chained entry also scales its title and value in place.
    if (nextInChain) mainTweens.addScale(kTitleBits | kValueBits, 0.25f, 0.3f, 0.3f, 1.0f, 1.0f);
    const float width = getUIScreenSize(false).x;
    if (!nextInChain) {
        // The bars slide in from half a screen away, the first from the left and
        // the second from the right; the pieces from their travel the same way.
        for (int32_t i = 0; i < 2; ++i) {
            const elVec2 to = barPlaces[i];
            const float from = to.x + (i == 0 ? -0.5f : 0.5f) * width;
            mainTweens.addTween(gaVisualController::kAlpha | gaVisualController::kPosition, kBarBits[i], 0.0f, 1.0f,
                                0.05f, 0.0f, 0.15f, 0.0f, elVec2(1, 1), elVec2(1, 1), elVec2(from, to.y), to,
                                elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
        }
        for (int32_t i = 0; i < 6; ++i) {
            const elVec2 to = piecePlaces[i];
            // For example, on a 1280-wide screen the third right piece starts 640 px left of its
            // place, and the third left piece 640 px right of it.
            const float from = to.x + (i < 3 ? -1.0f : 1.0f) * kPieceTravel[i % 3] * width;
            mainTweens.addTween(gaVisualController::kAlpha | gaVisualController::kPosition, kFirstPieceBit << i, 0.0f,
                                1.0f, 0.25f, 0.0f, 0.3f, 0.0f, elVec2(1, 1), elVec2(1, 1), elVec2(from, to.y), to,
                                elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
        }
    }
    // The end caps: the live frame for live entries, the other one otherwise.
    if (endCaps && (continuesChain || highPriority || nextInChain)) {
        endCaps->setFrame(nextInChain && !isLive(e.id) ? 1 : 0);
        endCaps->setAlpha(1.0f);
        gaHUDSprites::show(endCaps.get(), visible != 0);
    }
    // The multiplier text, both rings and their backings show only for a continuing chain or a
    // high-priority message.
    if ((continuesChain || highPriority) && multiplierText) {
        multiplierText->setVisible(visible != 0);
        gaHUDSprites::show(multiplierRing.get(), visible != 0);
        gaHUDSprites::show(graceRing.get(), visible != 0);
        gaHUDSprites::show(multiplierBacking.get(), visible != 0);
        gaHUDSprites::show(graceBacking.get(), visible != 0);
        mainTweens.addFade(kMultiplierBits, 0.0f, 1.0f, 0.05f);
    }
    if (e.live && isLive(e.id) && e.id != 103 && units) {
        // Air distance (40) reads ft or m by the world's units. Other live ids read pts, and top
        // speed gets no units.
        units->setText(e.id == 40 ? (world->imperialUnits() ? "ft" : "m") : "pts");
        units->setAlpha(1.0f);
        units->setVisible(visible != 0);
    }
}

void gaHUDItemPointsLog::displayExit() {
    // The units fade out with the live bit, while the live digits below are hidden at once.
    mainTweens.addFade(kBackingBits | kTitleBits | kValueBits | kLiveBits | kEndCapBits, 1.0f, 0.0f, 0.05f);
    // The bars and pieces leave the way they came.
    const float width = getUIScreenSize(false).x;
    for (int32_t i = 0; i < 2; ++i) {
        const elVec2 from = barPlaces[i];
        // Mirrors displayAppear: each bar and piece slides back the way it came while fading out.
        const float to = from.x + (i == 0 ? -0.5f : 0.5f) * width;
        mainTweens.addTween(gaVisualController::kAlpha | gaVisualController::kPosition, kBarBits[i], 1.0f, 0.0f, 0.05f,
                            0.0f, 0.15f, 0.0f, elVec2(1, 1), elVec2(1, 1), from, elVec2(to, from.y),
                            elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
    }
    for (int32_t i = 0; i < 6; ++i) {
        const elVec2 from = piecePlaces[i];
        const float to = from.x + (i < 3 ? -1.0f : 1.0f) * kPieceTravel[i % 3] * width;
        mainTweens.addTween(gaVisualController::kAlpha | gaVisualController::kPosition, kFirstPieceBit << i, 1.0f, 0.0f,
                            0.25f, 0.0f, 0.3f, 0.0f, elVec2(1, 1), elVec2(1, 1), from, elVec2(to, from.y),
                            elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
    }
    for (auto& d : liveDigits)
        if (d) gaHUDSprites::show(d.get(), false);
}

void gaHUDItemPointsLog::displayLinger() {
    for (auto& d : liveDigits)
        if (d) gaHUDSprites::show(d.get(), false);
    // The digits hide now, and the remembered value is cleared, so the next displayLive redraws.
    shownLive = -1;
}

void gaHUDItemPointsLog::displayLive(int32_t n) {
    n = liveDigitsValue(n);
    // Unchanged numbers cost nothing.
    if (n == shownLive) return;
    shownLive = n;
    const int32_t a = n;
    int32_t power = 1;
    bool higher = false;
    for (int32_t k = 4; k >= 0; --k) {
        power = 1;
        for (int32_t j = 0; j < k; ++j) power *= 10;
        const int32_t digit = (a / power) % 10;
        // Leading zeros stay hidden, while the ones digit always shows. For example, 4050 shows 4,
        // 0, 5 and 0, with the ten-thousands digit hidden.
        const bool shown = digit >= 1 || higher || k == 0;
        higher = higher || digit >= 1;
        if (!liveDigits[k]) continue;
        liveDigits[k]->setFrame(digit);
        gaHUDSprites::show(liveDigits[k].get(), shown && visible != 0);
    }
}

void gaHUDItemPointsLog::titlePlacement(float width, float screenWidth, bool live, float& scale, float& offset) {
    // A title wider than 0.3 W is drawn smaller and further left.
    const bool wide = width > 0.3f * screenWidth;
    // For example, width 500 on a 1280-wide screen exceeds 384, giving scale 0.65 and offset -200.
    // A live title adds 250, for an offset of 50.
    scale = wide ? 0.65f : 1.0f;
    offset = (wide ? -200.0f : 0.0f) + (live ? width * 0.5f : 0.0f);
}

std::vector<int32_t> gaHUDItemPointsLog::counterGlyphs(int32_t total) {
    // Clamping keeps at most 8 digits. 99999999 with its minus and two separators makes 11 glyphs,
    // one per counter sprite.
    const int32_t t = std::clamp(total, -kMaxTotal, kMaxTotal);
    std::vector<int32_t> glyphs;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", t < 0 ? -t : t);
    const int32_t n = static_cast<int32_t>(std::strlen(digits));
    if (t < 0) glyphs.push_back(15);
    for (int32_t i = 0; i < n; ++i) {
        glyphs.push_back(digits[i] - '0');
        const int32_t fromRight = n - 1 - i;
        // For example, -1234567 gives 15, 1, 14, 2, 3, 4, 14, 5, 6, 7.
        if (fromRight > 0 && fromRight % 3 == 0) glyphs.push_back(14);
    }
    return glyphs;
}

void gaHUDItemPointsLog::displayCounter(int32_t total) {
    const std::vector<int32_t> glyphs = counterGlyphs(total);
    counterCount = static_cast<int32_t>(glyphs.size());
    const bool shown = visible != 0 && showScorePanel;
    const float f = sheetFactor > 0.0f ? sheetFactor : 1.0f;
    // At factor 1, a digit advances about 22.6 px, and a separator 60% of that.
    const float advance = f * 426.0f / 16.0f * 0.85f;
    float x = counterOrigin.x;
    for (int32_t i = 0; i < 11; ++i) {
        // Unused slots are recorded as -1.
        counterFrames[i] = i < counterCount ? glyphs[size_t(i)] : -1;
        if (!counterDigits[i]) continue;
        if (i < counterCount) {
            counterDigits[i]->setFrame(glyphs[size_t(i)]);
            counterDigits[i]->setPosition(x, counterOrigin.y);
            x += glyphs[size_t(i)] == 14 ? advance * 0.6f : advance;
        }
        // The digits show only while the item is visible and the score panel is on.
        gaHUDSprites::show(counterDigits[i].get(), shown && i < counterCount);
    }
}

void gaHUDItemPointsLog::displayPulse(int32_t digit, float scale) {
    // Slots outside 0..10, or without a sprite, are ignored.
    if (digit >= 0 && digit < 11 && counterDigits[digit]) counterDigits[digit]->setScale(scale, scale);
}

void gaHUDItemPointsLog::displayLine(const PointsMessage& m) {
    const int32_t slot = lineSlot;
    // Slots rotate 3, 2, 1, 0 and back to 3, so the slot written is always the oldest one.
    lineSlot = lineSlot == 0 ? 3 : lineSlot - 1;
    lines[slot] = lineText(m);
    lineNegative[slot] = m.value < 0;
    for (int32_t& age : lineAge)
        if (age >= 0) ++age;
    lineAge[slot] = 0;
    const float f = sheetFactor > 0.0f ? sheetFactor : 1.0f;
    for (int32_t i = 0; i < 4; ++i) {
        if (!lineTexts[i] || lineAge[i] < 0) continue;
        const int32_t k = lineAge[i];
        if (k > 3) {
            lineTexts[i]->setVisible(false);
            lineAge[i] = -1;
            lines[i].clear();
            continue;
        }
        static const float kAlpha[4] = {1.0f, 0.8f, 0.4f, 0.0f};
        static const float kScale[4] = {1.0f, 0.85f, 0.75f, 0.65f};
        if (k == 0) lineTexts[i]->setText(lines[i].c_str());
        // The lines are drawn flat on the screen: older lines step down from
        // the base, as they appear on the turned log plane.
        lineTexts[i]->setColour(k == 0 ? (lineNegative[i] ? kNegative : kTitleOrange) : (lineNegative[i] ? kNegative : tint));
        lineTexts[i]->setPosition(elVec2(logBase.x, logBase.y + 25.0f * f * (k + 1)));
        lineTexts[i]->setScale(elVec2(kScale[k], kScale[k]));
        // The new line starts at alpha 0, and the fade started below brings it in.
        lineTexts[i]->setAlpha(k == 0 ? 0.0f : kAlpha[k]);
        lineTexts[i]->setVisible(visible != 0);
    }
    lineTweens.addFade(kLineBits[slot], 0.0f, 1.0f, 0.05f);
    // The message's value beside the log slides away while it fades.
    if (sideValue) {
        char text[24] = "";
        // Time messages leave the side value empty.
        if (m.id != 62 && m.id != 64) std::snprintf(text, sizeof text, m.value < 0 ? "%d" : "+%d", m.value);
        sideValue->setText(text);
        sideValue->setVisible(visible != 0);
        const elVec2 from(logBase.x + 50.0f, logBase.y + 25.0f * f);
        lineTweens.addTween(gaVisualController::kAlpha | gaVisualController::kPosition, 32, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                            0.0f, elVec2(1, 1), elVec2(1, 1), from, elVec2(logBase.x + 350.0f, from.y),
                            elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
    }
}

void gaHUDItemPointsLog::displayFadeLines() {
    // Only the four line bits fade. The side value runs its own tween.
    lineTweens.addFade(16 | 8 | 4 | 2, 1.0f, 0.0f, 0.5f);
}

void gaHUDItemPointsLog::displayBurst() {
    // A bank while sparks still fly starts no new burst.
    if (!burstTweens.tweens.empty()) return;
    const elVec2 screen = getUIScreenSize(false);
    for (int32_t i = 0; i < 12; ++i) {
        if (!sparks[i]) continue;
        const elVec2 start = sparks[i]->position;
        // The low 16 bits of each random step give a fraction from 0 to 1.
        const float r1 = static_cast<float>(world->random() & 0xFFFF) / 65535.0f;
        const float r2 = static_cast<float>(world->random() & 0xFFFF) / 65535.0f;
        // Each spark moves up to 100 px up or down, and right far enough to leave the screen by 10
        // to 150 px.
        const float dy = 200.0f * r1 - 100.0f;
        const float dx = (screen.x - start.x + 10.0f) + 140.0f * r2;
        gaHUDSprites::show(sparks[i].get(), visible != 0);
        burstTweens.addTween(gaVisualController::kAlpha | gaVisualController::kPosition, 1u << i, 1.0f, 0.0f, 0.25f, 0.0f,
                             0.3f, 0.0f, elVec2(1, 1), elVec2(1, 1), start, elVec2(start.x + dx, start.y + dy),
                             elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
    }
}

void gaHUDItemPointsLog::displayMultiplier(int32_t m) {
    if (!multiplierText) return;
    char text[16];
    // Clamping keeps the text short, so 150 shows "x99".
    std::snprintf(text, sizeof text, "x%d", std::clamp(m, -99, 99));
    multiplierText->setText(text);
}

void gaHUDItemPointsLog::displayRings(bool multiplier, bool grace) {
    ++ringBuilds;
    if (multiplier && multiplierRing) {
        // The arc is rebuilt into the ring's polygon, then coloured by its fill and the ring's
        // alpha.
        multiplierArc.build(multiplierRing->polygon, multiplierRing->scale);
        gaMeterArc::colourMultiplier(multiplierRing->polygon, multiplierFill, multiplierRing->colour.w);
    }
    if (grace && graceRing) {
        graceArc.build(graceRing->polygon, graceRing->scale);
        gaMeterArc::colourGrace(graceRing->polygon, graceFill, graceRing->colour.w);
    }
}

// Hides the lines, the side value and the entry's parts. The counter digits lose any pulse scale,
// and their visibility is left to the displayCounter call that follows in reset.
void gaHUDItemPointsLog::displayReset() {
    for (auto& t : lineTexts)
        if (t) t->setVisible(false);
    if (sideValue) sideValue->setVisible(false);
    if (title) title->setVisible(false);
    if (value) value->setVisible(false);
    gaHUDSprites::show(backing.get(), false);
    for (auto& b : bars) gaHUDSprites::show(b.get(), false);
    for (auto& p : framePieces) gaHUDSprites::show(p.get(), false);
    gaHUDSprites::show(endCaps.get(), false);
    for (auto& d : counterDigits)
        if (d) d->setScale(1.0f, 1.0f);
}
