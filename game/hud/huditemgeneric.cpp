/*
 * Builds the numeric HUD readout: a plate (skipped for clocks), an event icon, two rows of kGlyphs
 * digit sprites, and an optional total text and unit label. layout places these from a layout
 * point, the HUD scale and per-id offsets. Each frame, update steps the pop animation and repaints
 * the digits for the item's id: it turns source values into a gaReadoutRow that showRow draws. The
 * second row mirrors the first through copyToPop and is driven by the tween controller: burst
 * grows and fades it, and showValue fills it with a time and lets it rise. value holds the last
 * shown quantity, so counters and speeds burst only when it changes.
 */
#include "game/hud/huditemgeneric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsources.h"

namespace {

// The icon row's grid holds 24 frames, the range create clamps to; each digit strip holds 17 glyph
// cells.
constexpr gaHUDSpriteRow kReadoutPlate{"ui_cutup_bg", 496, 95, 265, 81, 1, 1, 0, 4, false, 50, 1.0f};
constexpr gaHUDSpriteRow kReadoutIcon{"ui_cutup", 768, 640, 256, 384, 6, 4, 0, 4, true, 200, 1.0f};
// The clocks have no plate: their digits are drawn with ordinary blending, so
// the strip's dark rim round each glyph keeps them readable over a pale sky,
// where light added to it would barely show.
constexpr gaHUDSpriteRow kReadoutClockDigits{"ui_cutup", 0, 942, 388, 30, 1, 17, -1, 3, false, 250, 1.0f};
constexpr gaHUDSpriteRow kReadoutPositionDigits{"ui_cutup", 0, 827, 281, 22, 1, 17, -1, 3, true, 250, 1.0f};
constexpr gaHUDSpriteRow kReadoutDigits{"ui_cutup", 0, 875, 367, 28, 1, 17, -1, 3, true, 250, 1.0f};
constexpr gaHUDSpriteRow kReadoutClockPop{"ui_cutup", 0, 851, 281, 22, 1, 17, -1, 3, true, 300, 1.0f};
// Tween mask shared by every pop digit.
constexpr uint32_t kPopTargets = 1;
constexpr int32_t kTotalFont = 6;
constexpr int32_t kLabelFont = 4;
// Event type read in the constructor; it makes the distance readout signed and moves its digits.
constexpr int32_t kReadoutDragRace = 14;
constexpr int32_t kPlatformHop = 21;
constexpr int32_t kReadoutSpeedCheck = 11;

const elColour kReadoutWhite(1, 1, 1, 1);
const elColour kReadoutPink(1, 0.5f, 0.5f, 1);
const elColour kReadoutGreen(0, 1, 0, 1);
const elColour kReadoutRed(1, 0, 0, 1);
const elColour kReadoutPaleGreen(0.5f, 1, 0.5f, 1);

bool isClock(int32_t id) { return id == kHUDCountdownClock || id == kHUDRaceClock; }

// Whole part of a finite value; non-finite values read 0.
int32_t readoutWhole(float v) {
    if (!std::isfinite(v)) return 0;
    // The clamp keeps the cast inside int32 range, and the cast truncates toward zero: 3.0e9 gives
    // 2000000000, and -7.8 gives -7.
    return int32_t(std::clamp(v, -2.0e9f, 2.0e9f));
}

}  // namespace

gaHUDItemGeneric::gaHUDItemGeneric(gaHUD* hud_, int32_t playerIndex_, int32_t id_)
    : gaHUDItem(playerIndex_, hud_, id_) {
    // Read once, so dragRace stays fixed for the item's lifetime.
    dragRace = gaHUDSources::get().eventType() == kReadoutDragRace ? 1 : 0;
}

gaHUDItemGeneric::~gaHUDItemGeneric() {
    // The qualified call runs this class's destroy.
    if (created) gaHUDItemGeneric::destroy();
}

int32_t gaHUDItemGeneric::eventType() const { return gaHUDSources::get().eventType(); }

int32_t gaHUDItemGeneric::iconIndex(int32_t type, int32_t iconOverride, int32_t id) {
    // Examples: override 2 returns 2; type 21 gives 1 on the countdown clock, 3 on the counter and
    // 1 elsewhere; unlisted types 0..31 give 1, and types outside that range give 0.
    if (iconOverride >= 0) return iconOverride;
    const bool clock8 = id == kHUDCountdownClock;
    switch (type) {
    case 0: case 22: case 26: return 0;
    case 7: return clock8 ? 1 : 4;
    case 8: case 20: return 3;
    case 9: return 8;
    case 10: return 5;
    case 11: return 7;
    case 12: return 4;
    case 14: return clock8 ? 1 : 9;
    case 21: return clock8 ? 1 : id == kHUDCounterReadout ? 3 : 1;
    case 30: return clock8 ? 1 : 2;
    default: return type >= 0 && type <= 31 ? 1 : 0;
    }
}

int32_t gaHUDItemGeneric::totalCount() const {
    gaHUDStats stats;
    const gaHUDSources& src = gaHUDSources::get();
    // Reads 0 when the local player's stats cannot be read.
    return src.stats(src.localPlayerId(playerIndex), stats) ? stats.totalPlatforms : 0;
}

void gaHUDItemGeneric::create() {
    created = 1;
    const gaHUDSources& src = gaHUDSources::get();
    geometry = gaHUDSheet();
    geometry.sheet = gaHUDSprites::driverSheet(src.driverColour());
    createPopGroup(popGroup);
    // Clocks get no plate.
    if (!isClock(id)) plate = gaHUDSprites::make(geometry, kReadoutPlate, playerIndex);
    gaHUDSpriteRow iconSprite = kReadoutIcon;
    // Frames past the grid of 24 would cut outside the sheet.
    iconSprite.frame = std::clamp(iconIndex(src.eventType(), src.iconOverride(), id), 0, 23);
    icon = gaHUDSprites::make(geometry, iconSprite, playerIndex);
    // Clocks use their own digit and pop strips; the position readout has its own digits, and
    // every other id uses the default strip, with the pop row cut from the same strip as its
    // digits.
    const gaHUDSpriteRow& row = isClock(id) ? kReadoutClockDigits : id == kHUDPositionReadout ? kReadoutPositionDigits : kReadoutDigits;
    const gaHUDSpriteRow& pop = isClock(id) ? kReadoutClockPop : row;
    for (elSSP<elVisual2d>& d : digits) d = gaHUDSprites::make(geometry, row, playerIndex);
    for (elSSP<elVisual2d>& d : popDigits) {
        gaHUDSpriteRow p = pop;
        // Pop digits draw at 300, above the main digits at 250.
        p.renderOrder = 300;
        d = gaHUDSprites::make(geometry, p, playerIndex);
        tweens.addTarget(kPopTargets, d.get());
    }
    // The total text is formatted once here, e.g. "/12", and never rewritten; it stays hidden
    // until updateCounter shows it for the platform-hop counter.
    totalAtCreate = totalCount();
    if (elUIManager* ui = elUIManager::instance())
        if (elSSP<elUIFont> font = ui->getFont(kTotalFont)) {
            char text[24];
            std::snprintf(text, sizeof text, "/%d", totalAtCreate);
            totalText = font->createTextVisual(text);
            if (totalText) {
                const elColour tint = gaHUDSprites::driverTint(src.driverColour());
                totalText->setColour(tint.r, tint.g, tint.b, 0.5f);
                totalText->anchor = 3;
                totalText->additive = 1;
                totalText->renderOrder = 250;
                gaHUDSprites::show(totalText.get(), false);
                if (gaView* view = gaHUDSprites::playerView(playerIndex)) view->addVisual(totalText.get());
            }
        }
    // Only distance and speed get a unit label; its position here is replaced when layout() below
    // computes shownPos and labelOffset.
    if (id == kHUDDistanceReadout || id == kHUDSpeedReadout)
        label = gaHUDSprites::makeText(id == kHUDDistanceReadout ? "HUD_Feet" : "MPHUpper", shownPos + labelOffset,
                                       kLabelFont, 250, gaHUDSprites::driverTint(src.driverColour()), playerIndex);
    // layout places everything built above, so it must come last.
    layout();
}

void gaHUDItemGeneric::destroy() {
    created = 0;
    tweens.stopTweens();
    tweens.targets.clear();
    gaHUDSprites::remove(plate, playerIndex);
    gaHUDSprites::remove(icon, playerIndex);
    popGroup = elSSP<elVisual2d::group>();
    for (elSSP<elVisual2d>& d : digits) gaHUDSprites::remove(d, playerIndex);
    for (elSSP<elVisual2d>& d : popDigits) gaHUDSprites::remove(d, playerIndex);
    gaHUDSprites::remove(totalText, playerIndex);
    gaHUDSprites::removeText(label, playerIndex);
}

void gaHUDItemGeneric::updateTransition() { updatePopEffect(popGroup); }

void gaHUDItemGeneric::layout() {
    elVec2 p = gaHUDSprites::layoutPoint("generic");
    if (isClock(id)) {
        const elVec2 ui = getUIScreenSize();
        // Clocks sit 35 % of the UI width to the right of the shared point and 8 % of its height
        // lower in y.
        p = elVec2(p.x + 0.35f * ui.x, p.y - 0.08f * ui.y);
    }
    hiddenPos = p;
    currentPos = p;
    // Without a HUD the layout point is used unscaled.
    const elVec2 scale = hud ? hud->scale : elVec2(1.0f, 1.0f);
    const elVec2 origin = hud ? hud->origin : elVec2(0.0f, 0.0f);
    shownPos = elVec2(p.x * scale.x + origin.x, p.y * scale.y + origin.y);
    // Offsets must be known before placing; afterPlace is the hook for extra placement.
    computeOffsets();
    placeVisuals();
    afterPlace();
}

void gaHUDItemGeneric::computeOffsets() {
    // Defaults are in design pixels and are scaled below by the sheet scale: at scale 0.5 the
    // speed digits sit at (-15, 4) from shownPos.
    elVec2 d(-25, 8), i(-50, 8), l(0, 0);
    switch (id) {
    case kHUDCountdownClock: case kHUDRaceClock: d = elVec2(-75, 8); i = elVec2(90, 8); break;
    case kHUDCounterReadout: case kHUDPositionReadout: d = elVec2(-5, 8); i = elVec2(-30, 8); break;
    case kHUDDistanceReadout:
        // Only a drag race shifts the distance digits and icon further left.
        if (dragRace) {
            d = elVec2(-35, 8);
            i = elVec2(-60, 8);
        }
        break;
    case kHUDSignedTime: d = elVec2(-35, 8); i = elVec2(-60, 8); break;
    case kHUDSpeedReadout: d = elVec2(-30, 8); i = elVec2(-55, 8); l = elVec2(30, -2); break;
    case kHUDLapsReadout: d = elVec2(0, 0); i = elVec2(-25, 0); break;
    default: break;
    }
    const elVec2 k = geometry.getSheetScale();
    digitsOffset = elVec2(d.x * k.x, d.y * k.y);
    iconOffset = elVec2(i.x * k.x, i.y * k.y);
    labelOffset = elVec2(l.x * k.x, l.y * k.y);
}

void gaHUDItemGeneric::placeVisuals() {
    const elVec2 k = geometry.getSheetScale();
    if (plate) plate->setPosition(shownPos.x, shownPos.y);
    if (icon) icon->setPosition(shownPos.x + iconOffset.x, shownPos.y + iconOffset.y);
    if (label) label->setPosition(shownPos + labelOffset);
    // The glyph advance is the strip width over its 17 cells minus an overlap: about 9.5 design
    // pixels for position digits and about 16.6 for the rest, times the sheet's x scale.
    const float advance = id == kHUDPositionReadout ? (281.0f / 17.0f - 7.0f) * k.x : (367.0f / 17.0f - 5.0f) * k.x;
    for (int32_t i = 0; i < kGlyphs; ++i) {
        const float x = shownPos.x + digitsOffset.x + float(i) * advance;
        const float y = shownPos.y + digitsOffset.y;
        if (digits[i]) digits[i]->setPosition(x, y);
        if (popDigits[i]) popDigits[i]->setPosition(x, y);
    }
    const elVec2 ui = getUIScreenSize();
    if (totalText) totalText->setPosition(shownPos.x + 0.025f * ui.x, shownPos.y - 0.005f * ui.y);
    // The rise in popStep is measured from this y.
    popBaseY = popDigits[0] ? popDigits[0]->position.y : shownPos.y + digitsOffset.y;
}

void gaHUDItemGeneric::showRow(const gaReadoutRow& row) {
    for (int32_t i = 0; i < kGlyphs; ++i) {
        elVisual2d* d = digits[i].get();
        if (!d) continue;
        const int32_t g = row.glyphs[size_t(i)];
        // A negative glyph hides its cell; shown cells take the row colour but keep their own
        // alpha.
        if (g < 0) {
            gaHUDSprites::show(d, false);
            continue;
        }
        gaHUDSprites::setFrame(d, g);
        gaHUDSprites::show(d, visible != 0);
        d->setColour(row.colour.r, row.colour.g, row.colour.b, d->colour.w);
    }
}

void gaHUDItemGeneric::copyToPop() {
    for (int32_t i = 0; i < kGlyphs; ++i) {
        elVisual2d* d = digits[i].get();
        elVisual2d* p = popDigits[i].get();
        if (!d || !p) continue;
        gaHUDSprites::setFrame(p, d->frame);
        p->setColour(d->colour.x, d->colour.y, d->colour.z, p->colour.w);
        // Recorded so that setVisible can restore the pop row after a hide.
        popDigitShown[i] = d->shown;
        gaHUDSprites::show(p, d->shown != 0);
    }
}

void gaHUDItemGeneric::burst() {
    tweens.stopTweens();
    // The tweens drive only pop digits: they fade from 1 to 0.1 and grow from 1 to 2.5 over one
    // second, with no rise.
    tweens.addFade(kPopTargets, 1.0f, 0.1f, 1.0f);
    tweens.addScale(kPopTargets, 1.0f, 1.0f, 1.0f, 2.5f, 2.5f);
    copyToPop();
}

void gaHUDItemGeneric::showValue(float seconds) {
    const gaReadoutRow row = gaReadoutGlyphs::signedTime(seconds, -1);
    for (int32_t i = 0; i < kGlyphs; ++i) {
        elVisual2d* p = popDigits[i].get();
        const int32_t g = row.glyphs[size_t(i)];
        // The flag is kept even for a missing sprite, so setVisible restores the same cells.
        popDigitShown[i] = g >= 0 ? 1 : 0;
        if (!p) continue;
        if (g >= 0) gaHUDSprites::setFrame(p, g);
        p->setColour(row.colour.r, row.colour.g, row.colour.b, p->colour.w);
        gaHUDSprites::show(p, g >= 0 && visible);
    }
    tweens.stopTweens();
    tweens.addFade(kPopTargets, 1.0f, 0.1f, 1.0f);
    // popTimer starts the rise in popStep; popping turns the clocks pink until the rise ends.
    popTimer = 1.0f;
    popping = 1;
}

void gaHUDItemGeneric::popStep() {
    if (!tweens.tweens.empty()) {
        tweens.update(stepTimeUnscaled);
        // When the fade ends, the pop row is hidden and its shown flags are cleared.
        if (tweens.tweens.empty()) {
            for (int32_t i = 0; i < kGlyphs; ++i) {
                gaHUDSprites::show(popDigits[i].get(), false);
                popDigitShown[i] = 0;
            }
        }
    }
    if (popTimer > 0.0f) {
        for (elSSP<elVisual2d>& p : popDigits)
            if (p) p->setPosition(p->position.x, popBaseY + (popTimer * 50.0f - 50.0f));
        popTimer -= stepTimeScaled;
        if (popTimer <= 0.0f) popping = 0;
    }
}

void gaHUDItemGeneric::updateClock() {
    const gaHUDSources& src = gaHUDSources::get();
    // The countdown clock never reads below 0, and a non-finite source reads 0.
    float source = id == kHUDCountdownClock ? std::fmax(src.countdownClock(), 0.0f) : src.raceClock();
    if (!std::isfinite(source)) source = 0.0f;
    float shown;
    // While live is set, the shown time is stored in frozenValue; once live is cleared, the
    // display holds that last time.
    if (live) {
        shown = source;
        frozenValue = source;
    } else {
        shown = frozenValue;
    }
    gaReadoutRow row = gaReadoutGlyphs::clock(shown);
    row.colour = kReadoutWhite;
    // Colours in order of precedence: white, then pink for the countdown's last 5 s or during a
    // pop, then types 23 and 24 override both.
    if (id == kHUDCountdownClock && shown < 5.0f) row.colour = kReadoutPink;
    if (popping) row.colour = kReadoutPink;
    const int32_t type = eventType();
    if (type == 23 || type == 24) {
        // Green while the clock moves; pink on a frame it stands still.
        const float hundredths = shown * 100.0f;
        const float remainder = hundredths - std::floor(hundredths);
        // value here holds the previous frame's fractional hundredth; equal remainders on two
        // frames read pink.
        row.colour = remainder == value ? kReadoutPink : kReadoutGreen;
        value = remainder;
    }
    showRow(row);
}

void gaHUDItemGeneric::updateCounter(bool fromVisible) {
    const gaHUDSources& src = gaHUDSources::get();
    const int32_t type = eventType();
    gaHUDStats stats;
    const bool has = src.stats(src.localPlayerId(playerIndex), stats);
    int32_t count = 0;
    // Types 12 and 26 count stats.counter, platform hop counts stats.platformCount, and anything
    // else shows 0; the result is held to 0..99.
    if (has && (type == 12 || type == 26)) count = stats.counter;
    else if (has && type == kPlatformHop) count = stats.platformCount;
    count = std::clamp(count, 0, 99);
    gaReadoutRow row;
    if (type == kPlatformHop) {
        // The tens glyph is set only from 10 up: 7 fills just cell 1, and 42 fills 4 and 2.
        if (count / 10 > 0) row.glyphs[0] = count / 10;
        row.glyphs[1] = count % 10;
        row.colour = kReadoutWhite;
        gaHUDSprites::show(totalText.get(), visible != 0);
    } else {
        row = gaReadoutGlyphs::counter(count);
    }
    showRow(row);
    // refresh passes fromVisible, which repaints without a burst and leaves value unchanged, so
    // the next update still bursts on a change.
    if (!fromVisible && float(count) != value) {
        value = float(count);
        burst();
    }
}

void gaHUDItemGeneric::updateDistance(bool force) {
    const gaHUDSources& src = gaHUDSources::get();
    bool unitsChanged = false;
    const uint8_t u = src.imperial() ? 1 : 0;
    if (u != imperial) {
        imperial = u;
        if (label) label->setTextKey(u ? "HUD_Feet" : "HUD_Meters");
        unitsChanged = true;
    }
    gaHUDStats stats;
    // Kept as is: the statistics asked for are those of player id 0.
    float feet = src.stats(0, stats) ? stats.distance : 0.0f;
    if (!std::isfinite(feet)) feet = 0.0f;
    // Distance arrives in feet and metric shows metres: 100 ft reads 30.48 and draws 30.
    const float shownValue = imperial ? feet : feet * 0.3048f;
    // Unless forced or the units changed, an unchanged value repaints nothing.
    if (!force && !unitsChanged && shownValue == value) return;
    value = shownValue;
    const int32_t number = readoutWhole(shownValue);
    gaReadoutRow row;
    int32_t at = 0;
    elColour colour = kReadoutWhite;
    // Drag-race example: -12.7 gives number -12, glyphs minus, 1 and 2, a red row and a pink sign;
    // a value between -1 and 1 has number 0 and gets no sign glyph.
    if (dragRace && number != 0) {
        row.glyphs[0] = shownValue > 0.0f ? gaReadoutRow::kPlus : gaReadoutRow::kMinus;
        at = 1;
    }
    if (dragRace && shownValue <= 0.0f) colour = kReadoutRed;
    // After the sign glyph the magnitude; elsewhere 0 or more ('-' has no glyph).
    const int32_t magnitude = dragRace ? (number < 0 ? -number : number) : std::max(number, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", magnitude);
    // Digits fill cells from at onward, at most kGlyphs cells in all.
    for (const char* c = text; *c && at < kGlyphs; ++c) row.glyphs[size_t(at++)] = *c - '0';
    row.colour = colour;
    showRow(row);
    if (dragRace && number != 0 && digits[0]) {
        const elColour& sign = shownValue > 0.0f ? kReadoutPaleGreen : kReadoutPink;
        digits[0]->setColour(sign.r, sign.g, sign.b, digits[0]->colour.w);
    }
    // The pop row mirrors each repaint but is not burst.
    copyToPop();
    // The unit label moves just past the first hidden digit cell, or 50 scaled units beyond the
    // last cell when every cell is shown.
    if (label) {
        const elVec2 k = geometry.getSheetScale();
        int32_t firstHidden = -1;
        for (int32_t i = 0; i < kGlyphs; ++i)
            if (digits[i] && !digits[i]->shown) {
                firstHidden = i;
                break;
            }
        float x;
        if (firstHidden >= 0 && digits[firstHidden]) x = digits[firstHidden]->position.x + 10.0f * k.x;
        else x = (digits[kGlyphs - 1] ? digits[kGlyphs - 1]->position.x : shownPos.x) + 50.0f * k.x;
        label->setPosition(elVec2(x, label->position.y));
    }
}

void gaHUDItemGeneric::updateSpeed(bool fromVisible) {
    const gaHUDSources& src = gaHUDSources::get();
    const uint8_t u = src.imperial() ? 1 : 0;
    if (u != imperial) {
        imperial = u;
        if (label) label->setTextKey(u ? "MPHUpper" : "KPHUpper");
    }
    int32_t mph = 0;
    float total = 0.0f;
    if (eventType() == kReadoutSpeedCheck) {
        gaHUDStats stats;
        if (src.stats(src.localPlayerId(playerIndex), stats)) total = stats.speedCheckTotal;
        // Only the speed-check event has a speed, its total in whole mph; every other event uses
        // 0.
        mph = std::max(readoutWhole(total), 0);
    }
    // Metric converts through m/s: 60 mph is about 96.56 km/h and draws 96.
    const int32_t shown = imperial ? mph : std::max(readoutWhole(float(mph) * 0.44704f * 3.6f), 0);
    // Kept as is: a speed of 0 reads 999, like one off the scale.
    showRow(gaReadoutGlyphs::speed(shown));
    if (fromVisible) {
        // value keeps mph rather than the shown figure, so switching units alone never bursts.
        value = float(mph);
        return;
    }
    if (float(mph) != value) {
        // No burst when the stored value is negative or the new speed is 0.
        const bool bursts = value >= 0.0f && mph > 0;
        value = float(mph);
        if (bursts) burst();
    }
}

// Repaints the readout for its id without bursting; setVisible uses it, and so does every update
// for ids without change tracking.
void gaHUDItemGeneric::refresh() {
    const gaHUDSources& src = gaHUDSources::get();
    switch (id) {
    case kHUDCountdownClock:
    case kHUDRaceClock: updateClock(); break;
    case kHUDCounterReadout: updateCounter(true); break;
    case kHUDDistanceReadout: updateDistance(true); break;
    case kHUDPositionReadout: {
        // Kept as is: the last player, and a lone one, reads red.
        showRow(gaReadoutGlyphs::position(src.localPlayerRank(playerIndex), src.visiblePlayerCount()));
        break;
    }
    case kHUDSignedTime: showRow(gaReadoutGlyphs::signedTime(value, valueSign)); break;
    case kHUDSpeedReadout: updateSpeed(true); break;
    case kHUDLapsReadout: {
        // No laps are drawn without players.
        if (src.playerCount() <= 0) break;
        gaReadoutRow row;
        const bool shown = gaReadoutGlyphs::laps(src.localPlayerLap(playerIndex), src.lapCount(), row);
        showRow(row);
        // When laps reports nothing to show, the plate and icon are hidden too.
        if (!shown) {
            gaHUDSprites::show(plate.get(), false);
            gaHUDSprites::show(icon.get(), false);
        }
        break;
    }
    default: break;
    }
}

void gaHUDItemGeneric::update() {
    // The pop animation steps before the repaint on each frame.
    popStep();
    // Counter, distance and speed repaint only on change; every other id repaints through refresh
    // on every frame.
    switch (id) {
    case kHUDCounterReadout: updateCounter(false); break;
    case kHUDDistanceReadout: updateDistance(false); break;
    case kHUDSpeedReadout: updateSpeed(false); break;
    default: refresh(); break;
    }
}

void gaHUDItemGeneric::setVisible(bool on) {
    visible = on ? 1 : 0;
    gaHUDSprites::show(plate.get(), on);
    gaHUDSprites::show(icon.get(), on);
    if (label) label->setVisible(on);
    if (id == kHUDSpeedReadout) value = -1.0f;
    // The total text belongs only to the platform-hop counter, where refresh shows it again.
    if (id != kHUDCounterReadout || eventType() != kPlatformHop) gaHUDSprites::show(totalText.get(), false);
    refresh();
    // Pop digits come back only for cells recorded as shown.
    for (int32_t i = 0; i < kGlyphs; ++i) gaHUDSprites::show(popDigits[i].get(), popDigitShown[i] != 0 && on);
}

void gaHUDItemGeneric::applyAlpha(float a) {
    alpha = a;
    gaHUDSprites::setAlpha(plate.get(), a);
    gaHUDSprites::setAlpha(icon.get(), a);
    if (label) label->setAlpha(a);
    // Pop digits are left to the fade tweens, and the total text keeps the 0.5 alpha set in
    // create.
    for (elSSP<elVisual2d>& d : digits) gaHUDSprites::setAlpha(d.get(), a);
}

void gaHUDItemGeneric::reset() {
    value = 0.0f;
    popTimer = 0.0f;
    // -1 marks that no time is frozen yet, and live 1 makes the clocks follow their source again.
    frozenValue = -1.0f;
    valueSign = 0;
    popping = 0;
    live = 1;
    for (uint8_t& s : popDigitShown) s = 0;
    tweens.stopTweens();
    // Repaints at the current visibility, which also keeps the pop row hidden because every shown
    // flag was cleared.
    setVisible(visible != 0);
}
