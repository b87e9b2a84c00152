/*
 * Shows the player's collected token count as two digit sprites, with an icon, a symbol, a label
 * and decorations over a backing whose rectangle comes from the sheet's layout. create builds
 * every sprite and then calls layout, which places them all relative to the backing's position.
 * update polls the installed meter readings each frame and redraws the digits only when the count
 * goes up. showDigits alone sets the digits' frames and visibility, so setVisible and reset both
 * end by calling it. shown holds the count on display and goes back to 0 only in reset.
 */
#include "game/hud/meters/huditemtokens.h"

#include <algorithm>

#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/meters/meterreadings.h"
#include "game/ui/layoutmanager.h"

namespace {
constexpr gaHUDSpriteRow kTokenPanel{"ui_cutup_bg", 0, 178, 248, 155, 1, 1, 0, 5, false, 10, 1.0f};
constexpr gaHUDSpriteRow kTokenMark{"ui_cutup", 0, 0, 62, 61, 1, 1, 0, 4, true, 15, 1.0f};
constexpr gaHUDSpriteRow kTokenStrip{"ui_cutup_bg", 496, 178, 89, 13, 1, 1, 0, 5, false, 15, 1.0f};
constexpr gaHUDSpriteRow kTokenDigit{"ui_cutup", 0, 905, 426, 35, 1, 16, 0, 3, true, 20, 1.0f};
constexpr gaHUDSpriteRow kTokenSymbol{"ui_cutup", 0, 905, 426, 35, 1, 16, 10, 3, true, 20, 1.0f};
constexpr gaHUDSpriteRow kTokenIcon{"ui_cutup", 260, 16, 48, 48, 1, 1, 0, 3, true, 20, 1.0f};
}  // namespace

gaHUDItemTokens::gaHUDItemTokens(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDTokens) {}

gaHUDItemTokens::~gaHUDItemTokens() {
    if (created) destroy();
}

// Clamps instead of wrapping: 42 gives units 2 and tens 4, 150 gives 9 and 9 (shown as 99), and -3
// gives 0 and 0.
void gaHUDItemTokens::digits(int32_t n, int32_t& units, int32_t& tens) {
    if (n > 99) {
        units = tens = 9;
        return;
    }
    n = std::max(n, 0);
    units = n % 10;
    tens = (n % 100) / 10;
}

std::string gaHUDItemTokens::cutLabel(const char* text) {
    // A null text becomes a single space; longer text is cut to its first kMaxLabel (23)
    // characters.
    std::string s = text ? text : " ";
    if (s.size() > kMaxLabel) s.resize(kMaxLabel);
    return s;
}

void gaHUDItemTokens::create() {
    created = 1;
    setDriverColourTexture(sheet.sheet, "BE/HUD/");
    // The backing's rectangle and place come from the sheet's layout.
    elVec2 from(0, 0), to(0, 0);
    // Without a layout manager, or when the lookup fails, from and to stay at 0 and backingPos
    // keeps its earlier value, so no region is set below.
    if (gaLayoutManager* layouts = gaLayoutManager::instance()) {
        elMatrix43 m;
        elVec3 dims, rotation, step;
        elVec2 cell;
        int32_t origin = 0;
        if (layouts->getSpriteLayout("tk_backing", sheet.sheet.c_str(), "ui_cutup_bg", m, dims, rotation, from, to, cell,
                                     origin, step))
            backingPos = elVec2(m.row[3].x, m.row[3].y);
    }
    // Built here rather than through gaHUDSprites::make because its region and place come from the
    // layout lookup above.
    backing = elSSP<elVisual2d>(new elVisual2d(sheet.sheet, elTextureResource("ui_cutup_bg")));
    // One frame, frame 0: a new sprite shows no frame (the whole texture), and
    // the backing would squeeze the whole sheet into its rectangle.
    backing->setFrameGrid(1, 1);
    backing->setFrame(0, true);
    // Only a rectangle with positive width and height is applied.
    if (to.x > from.x && to.y > from.y) backing->setFrameRegion(from, to);
    backing->anchor = 5;
    backing->renderOrder = 5;
    backing->flipUv(true, false);
    backing->setPosition(backingPos.x, backingPos.y);
    // Starts hidden; setVisible shows it.
    gaHUDSprites::show(backing.get(), false);
    if (gaView* view = gaHUDSprites::playerView(playerIndex)) view->addVisual(backing.get());
    panel = gaHUDSprites::make(sheet, kTokenPanel, playerIndex);
    panel->flipUv(true, false);
    mark = gaHUDSprites::make(sheet, kTokenMark, playerIndex);
    mark->flipUv(true, false);
    strip = gaHUDSprites::make(sheet, kTokenStrip, playerIndex);
    strip->flipUv(true, false);
    const elStringManager* strings = elStringManager::instance();
    // With no string manager the label reads (ERROR).
    const std::string text = cutLabel(strings ? strings->getText("HUD_Tokens") : "(ERROR)");
    label = elUIItemText::create(text.c_str(), 0.0f, 0.0f, 8, 2, 1, 632.0f, -1.0f);
    // Text creation can fail, so every later use of label checks it first.
    if (label) {
        label->setColour(elColour(1.0f, 1.0f, 1.0f, 0.3f));
        // Over the backing and the panel, with the digits.
        label->layer = 20;
        label->setScale(elVec2(0.8f, 0.8f));
        gaHUDSprites::attachText(label.get(), playerIndex);
    }
    unitsDigit = gaHUDSprites::make(sheet, kTokenDigit, playerIndex);
    tensDigit = gaHUDSprites::make(sheet, kTokenDigit, playerIndex);
    symbol = gaHUDSprites::make(sheet, kTokenSymbol, playerIndex);
    icon = gaHUDSprites::make(sheet, kTokenIcon, playerIndex);
    // Runs last because it reads the backing's position and moves sprites that must exist by now.
    layout();
}

void gaHUDItemTokens::destroy() {
    // Cleared first so the destructor does not remove the sprites a second time.
    created = 0;
    for (elSSP<elVisual2d>* v : {&mark, &backing, &panel, &strip, &unitsDigit, &tensDigit, &symbol, &icon})
        gaHUDSprites::remove(*v, playerIndex);
    gaHUDSprites::removeText(label, playerIndex);
}

void gaHUDItemTokens::reset() {
    // Reapplies the current visibility, then shows 0: the units digit showing 0 and the tens digit
    // hidden.
    setVisible(visible != 0);
    shown = 0;
    showDigits();
}

void gaHUDItemTokens::layout() {
    layoutPos = gaHUDSprites::layoutPoint("tokens");
    hiddenPos = currentPos = layoutPos;
    const elVec2 scale = hud ? hud->scale : elVec2(1, 1);
    const elVec2 origin = hud ? hud->origin : elVec2(0, 0);
    // Only shownPos uses the HUD's scale and origin: layoutPos (100, 50), scale (2, 2) and origin
    // (10, 0) give (210, 100). The sprites below are placed from the backing's position instead.
    shownPos = elVec2(layoutPos.x * scale.x + origin.x, layoutPos.y * scale.y + origin.y);
    const elVec2 s = sheet.getSheetScale();
    const elVec2 b = backing ? backing->position : backingPos;
    if (panel) panel->setPosition(b.x, b.y);
    if (strip) strip->setPosition(b.x - 125.0f, b.y - 12.0f);
    if (mark) mark->setPosition(b.x - 40.0f, b.y - 37.0f);
    if (label) label->setPosition(elVec2(b.x - 25.0f, b.y - 20.0f));
    const elVec2 d(b.x - 50.0f * s.x, b.y + 17.0f * s.y);
    // Digit spacing is the sheet's x scale times one sixteenth of the digit row's 426 width, times
    // 0.7. At scale 1 that is 18.6375, so tens sit 18.6375 left of units and the icon 87.275 left.
    const float l = s.x * 426.0f / 16.0f * 0.7f;
    if (unitsDigit) unitsDigit->setPosition(d.x, d.y);
    if (tensDigit) tensDigit->setPosition(d.x - l, d.y);
    if (symbol) symbol->setPosition(d.x - 2.0f * l - 10.0f, d.y);
    if (icon) icon->setPosition(d.x - 2.0f * l - 50.0f, d.y);
}

void gaHUDItemTokens::showDigits() {
    int32_t units = 0, tens = 0;
    digits(shown, units, tens);
    gaHUDSprites::setFrame(unitsDigit.get(), units);
    gaHUDSprites::setFrame(tensDigit.get(), tens);
    gaHUDSprites::show(unitsDigit.get(), visible != 0);
    // The tens digit shows only from 10 up, so 7 appears as a single digit.
    gaHUDSprites::show(tensDigit.get(), visible != 0 && tens >= 1);
}

void gaHUDItemTokens::update() {
    const int32_t n = gaHUDMeterReadings::get().tokens(playerIndex);
    // Kept as is: the count only rises (a lower count leaves the display).
    if (n > shown) {
        shown = n;
        showDigits();
    }
}

void gaHUDItemTokens::setVisible(bool on) {
    visible = on ? 1 : 0;
    // The digits are left to showDigits, which also keeps a zero tens digit hidden.
    for (elVisual2d* v : {mark.get(), backing.get(), panel.get(), strip.get(), symbol.get(), icon.get()})
        gaHUDSprites::show(v, on);
    if (label) label->setVisible(on);
    showDigits();
}

void gaHUDItemTokens::show(bool hide, float seconds, float delay_, bool) {
    duration = seconds;
    // Visibility flips at once, whatever the transition's delay and duration; the last argument is
    // not used.
    startTransition(hide ? 1 : 0, delay_);
    setVisible(!hide);
}

void gaHUDItemTokens::applyAlpha(float value) {
    alpha = value;
    // All eight sprites and the label take the same alpha, digits included.
    for (elVisual2d* v : {mark.get(), backing.get(), panel.get(), strip.get(), unitsDigit.get(), tensDigit.get(),
                          symbol.get(), icon.get()})
        gaHUDSprites::setAlpha(v, value);
    if (label) label->setAlpha(value);
}
