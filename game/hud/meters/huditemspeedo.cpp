/*
 * Draws the player's speed on a mirrored dial as three digit sprites plus a unit label. create
 * builds every piece from the driver-colour sheet, then layout places them relative to the
 * HUD-scaled layout point. Each update reads the speed, converts it to whole units, splits it into
 * digit frames and swaps the label key when the profile's units change. setVisible and applyAlpha
 * pass show state and alpha to every piece.
 */
#include "game/hud/meters/huditemspeedo.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/uiitemtext.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/meters/meterreadings.h"
#include "game/ui/layoutmanager.h"

namespace {
// Mirrored sprites take their region flipped.
constexpr gaHUDSpriteRow kDialBack{"ui_cutup_bg", 250, 0, 227, 155, 1, 1, 0, 4, false, 100, 1.0f};
constexpr gaHUDSpriteRow kDialOverlay{"ui_cutup_bg", 250, 178, 227, 155, 1, 1, 0, 4, false, 100, 1.0f};
constexpr gaHUDSpriteRow kDialMark{"ui_cutup", 0, 0, 62, 61, 1, 1, 0, 4, true, 100, 1.0f};
// A 1 x 10 strip; showDigits uses each digit's value as its frame, so the cells are indexed 0..9.
constexpr gaHUDSpriteRow kSpeedoDigit{"ui_cutup", 0, 974, 380, 50, 1, 10, 0, 3, true, 100, 1.0f};
const elColour kLabelColour(1.0f, 1.0f, 1.0f, 0.3f);
// Just above the dial's pieces (all at 100): the unit is drawn over its plates
// and the mark beside it, so nothing of the dial covers it.
constexpr int32_t kLabelOrder = 101;
}  // namespace

gaHUDItemSpeedo::gaHUDItemSpeedo(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDSpeedo) {}

gaHUDItemSpeedo::~gaHUDItemSpeedo() {
    if (created) destroy();
}

int32_t gaHUDItemSpeedo::readout(float v, bool imperialUnits) {
    // 2.2369363 converts m/s to mph and 3.6 converts to km/h; for example, 30 m/s reads 67 mph or
    // 108 km/h.
    const float n = v * (imperialUnits ? 2.2369363f : 3.6f);
    // The negated test also catches NaN, which compares false.
    if (!(n > 0.0f)) return 0;
    // 2147483520 is the largest float below 2^31, so every value under it truncates into int32
    // range.
    if (n >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(n);
}

void gaHUDItemSpeedo::digits(int32_t n, int32_t out[3]) {
    // For example, 67 gives frames 0, 6, 7, and 1234 gives 9, 9, 9.
    if (n > 999) {
        out[0] = out[1] = out[2] = 9;
        return;
    }
    n = std::max(n, 0);
    out[0] = n / 100;
    out[1] = (n % 100) / 10;
    out[2] = n % 10;
}

void gaHUDItemSpeedo::create() {
    created = 1;
    // The texture set is chosen before any make, since make reads sheet.sheet for every piece.
    setDriverColourTexture(sheet.sheet, "BE/HUD/");
    createPopGroup(group);
    dialBack = gaHUDSprites::make(sheet, kDialBack, playerIndex);
    dialBack->flipUv(true, false);
    dialOverlay = gaHUDSprites::make(sheet, kDialOverlay, playerIndex);
    dialOverlay->flipUv(true, false);
    dialMark = gaHUDSprites::make(sheet, kDialMark, playerIndex);
    dialMark->flipUv(true, true);
    // The unit seen here picks the label key; update compares against it to notice later changes.
    imperial = gaHUDMeterReadings::get().imperialUnits() ? 1 : 0;
    label = elUIItemText::createFromKey(imperial ? "MPHUpper" : "KPHUpper", 0.0f, 0.0f, 9, 0, 0, 608.0f, -1.0f);
    if (label) {
        label->setColour(kLabelColour);
        // Over the dial's plates, its glyphs adding their light: the faint
        // colour's alpha does not dim an additive text.
        label->layer = kLabelOrder;
        gaHUDSprites::attachText(label.get(), playerIndex);
        if (elSSP<elVisual2d> glyphs = label->getVisualGroup()) glyphs->additive = 1;
    }
    for (elSSP<elVisual2d>& d : digit) d = gaHUDSprites::make(sheet, kSpeedoDigit, playerIndex);
    // Positions are set only once all pieces exist; layout skips null pieces.
    layout();
}

void gaHUDItemSpeedo::destroy() {
    created = 0;
    gaHUDSprites::remove(dialBack, playerIndex);
    gaHUDSprites::remove(dialOverlay, playerIndex);
    gaHUDSprites::remove(dialMark, playerIndex);
    gaHUDSprites::removeText(label, playerIndex);
    for (elSSP<elVisual2d>& d : digit) gaHUDSprites::remove(d, playerIndex);
    group = elSSP<elVisual2d::group>();
}

void gaHUDItemSpeedo::reset() {
    lastReadout = 0;
    // lastReadout is zeroed first, so setVisible, through showDigits, shows 000.
    setVisible(visible != 0);
}

void gaHUDItemSpeedo::layout() {
    layoutPos = gaHUDSprites::layoutPoint("speedo");
    hiddenPos = currentPos = layoutPos;
    const elVec2 scale = hud ? hud->scale : elVec2(1, 1);
    const elVec2 offset = hud ? hud->origin : elVec2(0, 0);
    // For example, a layout point (800, 600) with HUD scale 0.5 and origin (642, 0) lands at
    // (1042, 300).
    shownPos = elVec2(layoutPos.x * scale.x + offset.x, layoutPos.y * scale.y + offset.y);
    const elVec2 s = sheet.getSheetScale();
    // Offsets scale with the sheet, not the HUD, so the pieces keep their size in split screen.
    markOffset = elVec2(75.0f * s.x, 40.0f * s.y);
    labelOffset = elVec2(40.0f * s.x, 20.0f * s.y);
    digitOffset = elVec2(-53.0f * s.x, 30.0f * s.y);
    const elVec2 p = shownPos;
    for (elVisual2d* v : {dialBack.get(), dialOverlay.get()})
        if (v) v->setPosition(p.x, p.y);
    if (dialMark) dialMark->setPosition(p.x + markOffset.x, p.y + markOffset.y);
    if (label) {
        label->setPosition(elVec2(p.x + labelOffset.x, p.y + labelOffset.y));
        label->layout();
    }
    for (int32_t k = 0; k < 3; ++k)
        if (digit[k]) digit[k]->setPosition(p.x + digitOffset.x + 28.0f * float(k) * s.x, p.y + digitOffset.y);
}

void gaHUDItemSpeedo::showDigits() {
    // All three digits are made together in create, so the first stands for the set.
    if (!digit[0]) return;
    int32_t frames[3];
    digits(lastReadout, frames);
    for (int32_t k = 0; k < 3; ++k) {
        gaHUDSprites::show(digit[k].get(), visible != 0);
        gaHUDSprites::setFrame(digit[k].get(), std::clamp(frames[k], 0, 9));
    }
}

void gaHUDItemSpeedo::update() {
    gaHUDMeterReadings& readings = gaHUDMeterReadings::get();
    // The readout uses the unit stored at the last check, so a unit change reaches the digits one
    // update after the label.
    lastReadout = readout(readings.speed(playerIndex), imperial != 0);
    showDigits();
    const uint8_t now = readings.imperialUnits() ? 1 : 0;
    if (now != imperial) {
        imperial = now;
        if (label) label->setTextKey(imperial ? "MPHUpper" : "KPHUpper");
    }
}

void gaHUDItemSpeedo::updateTransition() { updatePopEffect(group); }

void gaHUDItemSpeedo::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elVisual2d* v : {dialBack.get(), dialOverlay.get(), dialMark.get()}) gaHUDSprites::show(v, on);
    if (label) label->setVisible(on);
    showDigits();
}

void gaHUDItemSpeedo::applyAlpha(float value) {
    alpha = value;
    for (elVisual2d* v : {dialBack.get(), dialOverlay.get(), dialMark.get()}) gaHUDSprites::setAlpha(v, value);
    if (label) label->setAlpha(value);
    for (elSSP<elVisual2d>& d : digit) gaHUDSprites::setAlpha(d.get(), value);
}
