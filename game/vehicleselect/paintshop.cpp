// The paint shop: the panel of livery tabs and paint swatches with its lock
// icons and names, the choice of a livery or a custom paint for the current
// vehicle, and the two prompts of the vehicle select (paint shop and purchase).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/ui/keyprompts.h"
#include "game/ui/layoutmanager.h"
#include "game/ui/visualcontroller.h"
#include "game/vehicleselect/selectshared.h"
#include "game/vehicleselect/vehicleselect.h"

using namespace gaVehicleSelectShared;

namespace {

constexpr const char* kCutup = "Paintshop_Cutup";
constexpr const char* kLiveryIcons = "LiveryIcons";
constexpr const char* kSwatchSheet = "PaintSwatch";
constexpr const char* kButtonSet = "fe/common/buttons/xbox_buttons";
// Layer for every panel piece, tab, swatch and prompt.
constexpr int32_t kLayer = 20;
// The same font index sizes the prompt texts and measures them in textWidth, so the layout below
// matches what is drawn.
constexpr int32_t kPromptFont = 6;
constexpr float kButtonSize = 32.0f;
// Bit 0 of the visual controller: border, lock pieces and the two name texts fade together.
constexpr uint32_t kPanelGroup = 1u << 0;
// Room kept between the panel's border and the purchase prompt.
constexpr float kPanelMargin = 14.0f;
// Passed to formatKeyPrompt for both prompts, so one key name appears in each.
constexpr uint32_t kPurchaseAction = 4;

// Tab 0 is bit 5 (32); startGarageFades builds the same bits by hand.
uint32_t tabGroup(int32_t tab) { return 1u << (5 + tab); }



// Unlike the carousel's helper there is no clamp; the callers pass 63 or 255.
void setModelAlpha(elVisual3d* visual, int32_t alpha) {
    if (visual) visual->alpha = static_cast<uint8_t>(alpha);
}

// Returns " " when there is no string manager, which measures as a space in textWidth.
const char* shopText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// A layout element's position; `fallback` when the layout lacks it.
elVec2 layoutPosition(const char* name, const elVec2& fallback) {
    elMatrix43 m;
    gaLayoutManager* layout = gaLayoutManager::instance();
    if (!layout || !layout->getElementPosition(name, m)) return fallback;
    // The element's place is its matrix's translation row.
    return elVec2(m.row[3].x, m.row[3].y);
}

// A layout element's dimensions; `fallback` when the layout lacks it.
elVec3 layoutDims(const char* name, const elVec3& fallback) {
    elVec3 dims;
    gaLayoutManager* layout = gaLayoutManager::instance();
    if (!layout || !layout->getElementDims(name, dims)) return fallback;
    return dims;
}

// Where a layout element cuts a piece out of a sheet: its place and the
// piece's texture rectangle. Without the element (or for an empty name) the
// piece is the whole sheet at the origin.
struct SheetCut {
    // Defaults give the whole sheet at the origin with no rotation.
    elVec2 position{0.0f, 0.0f};
    elVec2 uvFrom{0.0f, 0.0f};
    elVec2 uvTo{1.0f, 1.0f};
    float rotation = 0.0f;
};

// Takes the element's translation and z rotation. The texture rectangle is kept only when it has
// positive width and height.
SheetCut sheetCut(const char* layoutName, const char* set, const char* sheet) {
    SheetCut cut;
    gaLayoutManager* layout = gaLayoutManager::instance();
    if (!layout || !layoutName || !*layoutName) return cut;
    elMatrix43 matrix;
    elVec3 dims, rotation, step;
    elVec2 from, to, cell;
    int32_t origin = -1;
    if (!layout->getSpriteLayout(layoutName, set, sheet, matrix, dims, rotation, from, to, cell, origin, step))
        return cut;
    cut.position = elVec2(matrix.row[3].x, matrix.row[3].y);
    cut.rotation = rotation.z;
    // A sheet the device does not know leaves the rectangle empty: the whole
    // sheet stands in.
    if (to.x > from.x && to.y > from.y) {
        cut.uvFrom = from;
        cut.uvTo = to;
    }
    return cut;
}

// A piece of the panel: the layout element's cut of the sheet, at its place,
// in a grid of frames showing the first, transparent until the panel fades in.
elSSP<elVisual2d> makePanelSprite(const char* set, const char* sheet, const char* layoutName, int32_t rows,
                                  int32_t columns, float scale, elViewport* view) {
    // The region is set before the grid, so frames index cells inside the cut piece. The sprite is
    // shown but fully transparent until a fade raises it.
    elSSP<elVisual2d> sprite(new elVisual2d(elTextureResource(set), elTextureResource(sheet)));
    const SheetCut cut = sheetCut(layoutName, set, sheet);
    sprite->setPosition(cut.position.x, cut.position.y);
    sprite->rotation = cut.rotation;
    sprite->setFrameRegion(cut.uvFrom, cut.uvTo);
    sprite->setFrameGrid(rows, columns);
    sprite->setFrame(0, true);
    sprite->renderOrder = kLayer;
    sprite->anchor = 4;
    sprite->setScale(scale, scale);
    sprite->setAlpha(0.0f);
    show(sprite.get(), true);
    if (view) view->addVisual(sprite.get());
    return sprite;
}

// The paint shop panel's place and size on the screen (its border's layout
// element); false when the layout has no such element.
bool paintShopPanelRect(elVec2& centre, elVec2& size) {
    // Fails when there is no layout, no border element, or a non-positive width or height.
    gaLayoutManager* layout = gaLayoutManager::instance();
    if (!layout) return false;
    elMatrix43 matrix;
    elVec3 dims, rotation, step;
    elVec2 from, to, cell;
    int32_t origin = -1;
    if (!layout->getSpriteLayout("vs_paintshopborder", "", "", matrix, dims, rotation, from, to, cell, origin, step))
        return false;
    if (dims.x <= 0.0f || dims.y <= 0.0f) return false;
    centre = elVec2(matrix.row[3].x, matrix.row[3].y);
    size = elVec2(dims.x, dims.y);
    return true;
}

// Detaches, then drops this holder's reference; an empty holder is skipped.
void removeSprite(elViewport* view, elSSP<elVisual2d>& sprite) {
    if (!sprite) return;
    if (view) view->removeVisual(sprite.get());
    sprite.reset();
}

// The same for UI items on a screen.
template <typename T>
void removeItem(elUIScreen* screen, elSSP<T>& item) {
    if (!item) return;
    if (screen) screen->removeItem(item);
    item.reset();
}

// Reads four floats from rgba.
void setColour(elVisual2d* sprite, const float* rgba) {
    if (sprite) sprite->setColour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Gives 0 without a UI manager, a font or text, so the layout then treats that piece as zero
// width.
float textWidth(const char* text) {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(kPromptFont) : elSSP<elUIFont>();
    return font && text ? font->measureText(text) : 0.0f;
}

}  // namespace

// --- building -------------------------------------------------------------------------

bool gaVehicleSelect::makeLiveryItemName(int32_t index, char* name, size_t size) const {
    // The custom paint is "customColor". Index i below kCustomPaint gives "<vehicle id>_liv<i+1>",
    // so index 0 ends in "_liv1". Other indices give false and an empty name. The name serves both
    // as a text key and as the unlock name in refreshLiveryLock.
    if (!name || size == 0) return false;
    name[0] = 0;
    if (index == kCustomPaint) {
        std::snprintf(name, size, "%s", "customColor");
        return true;
    }
    if (index < 0 || index >= kCustomPaint) return false;
    std::snprintf(name, size, "%s_liv%d", vehicleId(vehicleIndex), index + 1);
    return true;
}

void gaVehicleSelect::buildPaintShop() {
    // Clears earlier fade targets first, so a rebuild does not leave stale ones.
    if (visualController) visualController->clear();
    elViewport* view = vehicleView.get();
    panelBorder = makePanelSprite(paintShopTexture, kCutup, "vs_paintshopborder", 1, 1, 1.0f, view);
    lockCorner = makePanelSprite(paintShopTexture, kCutup, "vs_unlockcorner", 1, 1, 0.75f, view);
    // Two frames: refreshLiveryLock shows frame 1 when the livery is locked.
    lockIcon = makePanelSprite(paintShopTexture, kCutup, "vs_unlockicon", 2, 1, 0.75f, view);
    largeLockIcon = makePanelSprite(paintShopTexture, kCutup, "vs_largelockicon", 1, 1, 0.6f, view);
    for (elVisual2d* s : {panelBorder.get(), lockCorner.get(), lockIcon.get(), largeLockIcon.get()})
        if (visualController && s) visualController->addTarget(kPanelGroup, s);

    // The tab column: x, y origin and the spacing of the tabs one below the other.
    const elVec2 column = layoutPosition("vs_swatchborder", elVec2(200.0f, 300.0f));
    const elVec3 columnDims = layoutDims("vs_swatchborder", elVec3(64.0f, 70.0f, 0.0f));
    // tabColumn holds x, the centre y and the spacing, with fallbacks when the layout lacks the
    // element.
    tabColumn[0] = column.x;
    tabColumn[1] = column.y;
    tabColumn[2] = columnDims.y;
    const elVec3 iconDims = layoutDims("vs_swatchfill", elVec3(64.0f, 64.0f, 0.0f));
    tabIconSize[0] = iconDims.x;
    tabIconSize[1] = iconDims.y;
    elUIManager* ui = elUIManager::instance();
    // The tabs' two cells lie side by side in the tab column's cut of the sheet.
    const SheetCut tabCut = sheetCut("vs_swatchborder", paintShopTexture, kCutup);
    for (int32_t i = 0; i < kLiveries; ++i) {
        // Tabs stack about the column's y; with a spacing of 70, tab 0 sits 105 above it.
        const elVec2 at(tabColumn[0], tabColumn[1] + (static_cast<float>(i) - 1.5f) * tabColumn[2]);
        // The custom-paint tab uses the second cell of the 2×1 grid, the liveries the first.
        const int32_t cell = i == kCustomPaint ? 1 : 0;
        tabDefs[i].sourceRect[0] = tabCut.uvFrom.x;
        tabDefs[i].sourceRect[1] = tabCut.uvFrom.y;
        tabDefs[i].sourceRect[2] = tabCut.uvTo.x;
        tabDefs[i].sourceRect[3] = tabCut.uvTo.y;
        tabDefs[i].setFromGrid(paintShopTexture, kCutup, 2, 1, tabIconSize[0], tabIconSize[1], cell, cell, cell, cell);
        if (ui) tabItems[i] = ui->createSpriteFromEntry(at, &tabDefs[i], 4, kFirstTabId + i);
        if (tabItems[i]) {
            tabItems[i]->layer = kLayer;
            tabItems[i]->setVisible(true);
            tabItems[i]->setAlpha(0.0f);
            if (promptScreen) promptScreen->addItem(tabItems[i]);
            if (visualController) visualController->addTarget(tabGroup(i), tabItems[i].get());
        }
        // The 6×3 icon grid has one row per vehicle and one column per livery;
        // refreshPaintShopVehicle picks frame 3·vehicle + livery.
        tabIcons[i] = makePanelSprite(paintShopTexture, kLiveryIcons, "", 6, 3, 0.6f, view);
        tabIcons[i]->setPosition(at.x, at.y);
        if (visualController) visualController->addTarget(tabGroup(i), tabIcons[i].get());
    }

    // The swatch row: x origin, y and spacing.
    const elVec2 row = layoutPosition("vs_paintswatchborder", elVec2(200.0f, 600.0f));
    const elVec3 rowDims = layoutDims("vs_paintswatchborder", elVec3(60.0f, 60.0f, 0.0f));
    swatchRow[0] = row.x;
    swatchRow[1] = row.y;
    swatchRow[2] = rowDims.x;
    // The cursor is the swatch row's own piece of the sheet: the border that
    // rings the chosen swatch.
    swatchCursor = makePanelSprite(paintShopTexture, kCutup, "vs_paintswatchborder", 1, 1, 1.0f, view);
    if (swatchCursor) swatchCursor->setAlpha(1.0f);
    for (int32_t i = 0; i < kSwatches; ++i) {
        // Swatches centre on the row: with a spacing of 60, swatch 0 sits 150 left of x.
        // moveSwatchCursor uses the same formula.
        const elVec2 at(swatchRow[0] + (static_cast<float>(i) - 2.5f) * swatchRow[2], swatchRow[1]);
        // The swatch is the sheet's first cell (its ring) in every state, the
        // fill under it the second (the paint itself).
        swatchDefs[i].setFromGrid(kPaintShopSet, kSwatchSheet, 2, 1, 48.0f, 48.0f, 0, 0, 0, 0);
        if (ui) swatchItems[i] = ui->createSpriteFromEntry(at, &swatchDefs[i], 4, kFirstSwatchId + i);
        if (swatchItems[i]) {
            swatchItems[i]->layer = kLayer;
            if (promptScreen) promptScreen->addItem(swatchItems[i]);
        }
        // Frame 1 of the 1×2 sheet is the fill the paint colour tints.
        swatchFills[i] = makePanelSprite(kPaintShopSet, kSwatchSheet, "", 1, 2, 1.0f, view);
        swatchFills[i]->setFrame(1);
        swatchFills[i]->setPosition(at.x, at.y);
        swatchFills[i]->setAlpha(1.0f);
    }
    // Colours are set before the cursor is placed, so the first frame shows the current vehicle's
    // swatches.
    refreshPaintShopVehicle();
    moveSwatchCursor();

    // The texts: placeholders until a livery or a vehicle is shown.
    const elVec2 nameAt = layoutPosition("vs_vehiclenametext", elVec2(200.0f, 120.0f));
    const elVec2 liveryAt = layoutPosition("vs_vehicleliverytext", elVec2(200.0f, 160.0f));
    vehicleNameText = elUIItemText::createFromKey(vehicleId(vehicleIndex), nameAt.x, nameAt.y, 3, kTextAlignLeft,
                                                  kTextVAlignMiddle, 608.0f, -1.0f);
    liveryNameText = elUIItemText::createFromKey("customColor", liveryAt.x, liveryAt.y, 3, kTextAlignLeft,
                                                 kTextVAlignMiddle, 608.0f, -1.0f);
    for (auto* text : {&vehicleNameText, &liveryNameText}) {
        if (!*text) continue;
        (*text)->setColour(text == &vehicleNameText ? nameTextColour : liveryTextColour);
        (*text)->layer = kLayer;
        (*text)->setAlpha(0.0f);
        if (promptScreen) promptScreen->addItem(*text);
        if (visualController) visualController->addTarget(kPanelGroup, text->get());
    }
    // The garage name lives in garageScreen's group. Its half turn matches the one
    // placeGarageScreen gives that screen.
    garageNameText = elUIItemText::createFromKey(vehicleId(vehicleIndex), 0.0f, 0.0f, 3, kTextAlignCentre,
                                                 kTextVAlignMiddle, 608.0f, -1.0f);
    if (garageNameText) {
        garageNameText->setGroup(garageScreen.get());
        garageNameText->setRotation(kHalfTurnRadians);
        garageNameText->setColour(nameTextColour);
        if (promptScreen) promptScreen->addItem(garageNameText);
    }
    // Swatches show only for the custom paint while the paint shop is open.
    setSwatchesVisible(liveryIndex == kCustomPaint && paintShopOpen());
}

void gaVehicleSelect::releasePaintShop() {
    // Unlike build order, only the pieces this file made are released here.
    elViewport* view = vehicleView.get();
    elUIScreen* screen = promptScreen.get();
    for (elSSP<elVisual2d>* s : {&panelBorder, &lockCorner, &lockIcon, &largeLockIcon, &swatchCursor})
        removeSprite(view, *s);
    for (int32_t i = 0; i < kLiveries; ++i) {
        removeItem(screen, tabItems[i]);
        removeSprite(view, tabIcons[i]);
    }
    for (int32_t i = 0; i < kSwatches; ++i) {
        removeItem(screen, swatchItems[i]);
        removeSprite(view, swatchFills[i]);
    }
    removeItem(screen, vehicleNameText);
    removeItem(screen, liveryNameText);
    removeItem(screen, garageNameText);
}

// Only livery tabs get vehicle icons. Each swatch ring takes paint floats 0 to 3 and its fill
// floats 8 to 11.
void gaVehicleSelect::refreshPaintShopVehicle() {
    const int32_t c = driverColour();
    for (int32_t i = 0; i < kCustomPaint; ++i)
        if (tabIcons[i]) tabIcons[i]->setFrame(3 * vehicleIndex + i);
    for (int32_t i = 0; i < kSwatches; ++i) {
        const float* paint = paintEntry(c, vehicleIndex, i);
        if (swatchItems[i]) swatchItems[i]->setColour(elColour(paint[0], paint[1], paint[2], paint[3]));
        setColour(swatchFills[i].get(), paint + 8);
    }
}

void gaVehicleSelect::moveSwatchCursor() {
    // Puts the cursor on swatch paintIndex by the same formula as the swatch row.
    if (swatchCursor)
        swatchCursor->setPosition(swatchRow[0] + (static_cast<float>(paintIndex) - 2.5f) * swatchRow[2], swatchRow[1]);
}

// --- prompts -----------------------------------------------------------------------------

void gaVehicleSelect::createPrompts() {
    // The base prompts come first. keyboardPrompts records the mode for
    // refreshPaintShopPromptText.
    ga3DMenu::createPrompts();
    elUIScreen* target = promptTarget();
    elUIManager* ui = elUIManager::instance();
    const elVec2 half = getUIScreenSize() * 0.5f;
    const bool keyboard = isKeyboardPromptMode();
    keyboardPrompts = keyboard;
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    // The purchase prompt: button, "PressText" before it and the postfix after.
    const float y = 1.55f * half.y;
    const float x = 0.9f * half.x;
    if (keyboard) {
        purchaseButton = elUIItemText::create(formatKeyPrompt("", kPurchaseAction), x, y, kPromptFont, kTextAlignCentre,
                                              kTextVAlignMiddle, 608.0f, -1.0f);
    } else {
        purchaseButtonDef.setFromCorners(kButtonSet, "erase_button", kButtonSize, kButtonSize, kWhole, kWhole, kWhole,
                                         kWhole);
        if (ui) purchaseButton = ui->createSpriteFromEntry(elVec2(x, y), &purchaseButtonDef, 4, kPurchasePromptId);
    }
    purchasePressText = elUIItemText::createFromKey("PressText", x - kButtonSize, y, kPromptFont, kTextAlignRight,
                                                    kTextVAlignMiddle, 608.0f, -1.0f);
    purchasePostfixText = elUIItemText::createFromKey("tokenPurchaseLivPostfix", x + kButtonSize, y, kPromptFont,
                                                      kTextAlignLeft, kTextVAlignMiddle, 608.0f, -1.0f);
    // All three parts share kPurchasePromptId and stay hidden until refreshLiveryLock offers the
    // purchase.
    elUIItem* parts[3] = {purchasePressText.get(), purchaseButton.get(), purchasePostfixText.get()};
    for (elUIItem* part : parts) {
        if (!part) continue;
        part->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
        part->id = kPurchasePromptId;
        part->layer = kLayer;
        part->setVisible(false);
    }
    if (purchaseButton && target) target->addItem(purchaseButton);
    if (purchasePressText && target) target->addItem(purchasePressText);
    if (purchasePostfixText && target) target->addItem(purchasePostfixText);
    // Layout runs only when all three parts exist; the code below dereferences each of them.
    if (parts[0] && parts[1] && parts[2]) {
        const float w1 = textWidth(shopText("PressText"));
        const float w2 = textWidth(shopText("tokenPurchaseLivPostfix"));
        const float wb = keyboard ? textWidth(formatKeyPrompt("", kPurchaseAction)) : kButtonSize;
        elVec2 panelCentre, panelSize;
        if (paintShopPanelRect(panelCentre, panelSize)) {
            // Inside the paint shop's panel, beside its livery tabs: the swatch
            // row of the custom paint fills the panel's bottom, the band right of
            // the tab column stays free. "Press" and the button on one line, the
            // rest on the next, centred in that band at the tab column's middle
            // and made smaller where a line would reach past its sides.
            const elVec2 column = layoutPosition("vs_swatchborder", elVec2(panelCentre.x, panelCentre.y));
            const elVec3 columnDims = layoutDims("vs_swatchborder", elVec3(0.0f, 0.0f, 0.0f));
            // The widest tab is the chosen custom-paint tab, at 1.5 times its size.
            const float left = std::max(panelCentre.x - 0.5f * panelSize.x + kPanelMargin,
                                        column.x + 0.75f * columnDims.x + kPanelMargin);
            const float right = panelCentre.x + 0.5f * panelSize.x - kPanelMargin;
            const float middle = 0.5f * (left + right);
            const float first = w1 + 10.0f + wb;
            const float room = std::max(right - left, 1.0f);
            // Shrinks to fit the wider line. With room 200 and a first line of 250, scale is 0.8,
            // lineStep 24, and the lines sit 12 above and below the column's centre.
            const float scale = std::min(1.0f, room / std::max(first, w2));
            const float lineStep = 30.0f * scale;
            const float y1 = column.y - 0.5f * lineStep, y2 = column.y + 0.5f * lineStep;
            const float at = middle - 0.5f * first * scale;
            for (elUIItem* part : parts) part->setScale(elVec2(scale, scale));
            purchasePressText->setPosition(elVec2(at + w1 * scale, y1));  // right-aligned: its box ends here
            purchaseButton->setPosition(elVec2(at + (w1 + 10.0f + 0.5f * wb) * scale, y1));  // centred
            purchasePostfixText->setPosition(elVec2(middle - 0.5f * w2 * scale, y2));
        } else {
            // No panel laid out: one centred row, text, gap, button, gap, text.
            const float total = w1 + 10.0f + wb + 10.0f + w2;
            float at = half.x - total / 2.0f;
            purchasePressText->setPosition(elVec2(at + w1, y));  // right-aligned: its box ends here
            at += w1 + 10.0f;
            purchaseButton->setPosition(elVec2(at + wb / 2.0f, y));  // centred
            at += wb + 10.0f;
            purchasePostfixText->setPosition(elVec2(at, y));
        }
    }

    // The paint-shop prompt.
    const float py = 1.75f * half.y;
    if (keyboard) {
        paintShopText = elUIItemText::create(formatKeyPrompt(shopText("paintShopCallout"), kPurchaseAction), half.x,
                                             py, kPromptFont, kTextAlignCentre, kTextVAlignMiddle, 608.0f, -1.0f);
    } else {
        paintShopButtonDef.setFromCorners(kButtonSet, "erase_button", kButtonSize, kButtonSize, kWhole, kWhole, kWhole,
                                          kWhole);
        if (ui) paintShopButton = ui->createSpriteFromEntry(elVec2(half.x, py), &paintShopButtonDef, 4,
                                                            kPaintShopPromptId);
        paintShopText = elUIItemText::createFromKey("paintShopCallout", half.x + 35.0f, py, kPromptFont,
                                                    kTextAlignLeft, kTextVAlignMiddle, 608.0f, -1.0f);
    }
    for (elUIItem* part : {paintShopButton.get(), static_cast<elUIItem*>(paintShopText.get())}) {
        if (!part) continue;
        part->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
        part->id = kPaintShopPromptId;
        part->layer = kLayer;
        part->setVisible(false);
        if (target) target->addItem(elSSP<elUIItem>(part));
    }
}

void gaVehicleSelect::refreshPaintShopPromptText() {
    if (!paintShopText) return;
    // Called every carousel update.
    if (!keyboardPrompts) {
        paintShopText->setTextKey("paintShopCallout");
        return;
    }
    // The keyboard has no picture of the button: the text names the key, and
    // is only rebuilt when it changes.
    const char* text = formatKeyPrompt(shopText("paintShopCallout"), kPurchaseAction);
    if (paintShopText->text != text) paintShopText->setText(text);
}

void gaVehicleSelect::releasePrompts() {
    elUIScreen* target = promptTarget();
    removeItem(target, purchaseButton);
    removeItem(target, purchasePressText);
    removeItem(target, purchasePostfixText);
    removeItem(target, paintShopButton);
    removeItem(target, paintShopText);
    ga3DMenu::releasePrompts();
}

// --- liveries and paint ----------------------------------------------------------------------

void gaVehicleSelect::applyLivery() {
    // An out-of-range index falls back to livery 0.
    if (liveryIndex < 0 || liveryIndex >= kLiveries) liveryIndex = 0;
    for (int32_t i = 0; i < kLiveries; ++i) {
        const bool selected = i == liveryIndex;
        // The chosen tab grows 1.25 times, or 1.5 for the custom paint. Alpha is set only in paint
        // shop mode, matching the fade targets of 1 and 0.25.
        const float s = selected ? (i == kCustomPaint ? 1.5f : 1.25f) : 1.0f;
        if (tabItems[i]) {
            tabItems[i]->setScale(elVec2(s, s));
            if (mode == kPaintShop) tabItems[i]->setAlpha(selected ? 1.0f : 0.25f);
        }
        if (tabIcons[i]) {
            tabIcons[i]->setPosition(tabColumn[0], tabColumn[1] + (static_cast<float>(i) - 1.5f) * tabColumn[2]);
            tabIcons[i]->setScale(0.6f * s, 0.6f * s);
            if (mode == kPaintShop) tabIcons[i]->setAlpha(selected ? 1.0f : 0.25f);
        }
    }
    char name[32];
    // The name is built before the lock test because the unlock manager is asked by that name.
    makeLiveryItemName(liveryIndex, name, sizeof name);
    if (liveryNameText) liveryNameText->setTextKey(name);
    refreshLiveryLock(name);
    if (vehicleIndex >= 0 && vehicleIndex < kBays) {
        elVisual3d* livery = liveryModels[vehicleIndex].get();
        elVisual3d* paint = paintModels[vehicleIndex].get();
        // The custom paint shows the paint model. A livery is shown by setting the livery shader's
        // paintKind to its index.
        if (liveryIndex == kCustomPaint) {
            if (paint && paint->getShader()) paint->getShader()->paintFlag = 1;
            show(livery, false);
            show(paint, true);
        } else {
            if (livery && livery->getShader()) {
                livery->getShader()->paintKind = liveryIndex;
                livery->getShader()->liveryFlag = 1;
            }
            show(paint, false);
            show(livery, true);
        }
    }
    setSwatchesVisible(liveryIndex == kCustomPaint && paintShopOpen());
}

void gaVehicleSelect::refreshLiveryLock(const char* name) {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    // A missing or empty name is never locked. A locked livery drops the shown model and its
    // shadow to alpha 63.
    liveryLocked = (unlocks && name && *name && unlocks->isLocked(elName(name))) ? 1 : 0;
    if (lockIcon) lockIcon->setFrame(liveryLocked ? 1 : 0);
    show(largeLockIcon.get(), liveryLocked != 0);
    if (vehicleIndex >= 0 && vehicleIndex < kBays) {
        elVisual3d* shown = (liveryIndex == kCustomPaint ? paintModels : liveryModels)[vehicleIndex].get();
        const int32_t alpha = liveryLocked ? 63 : 255;
        setModelAlpha(shown, alpha);
        setModelAlpha(shadowModels[vehicleIndex].get(), alpha);
    }
    // The offer belongs to the paint shop: on the carousel a locked livery is
    // only ever on its way back to the saved one.
    const bool offered = liveryLocked != 0 && paintShopOpen();
    // The purchase parts show only for a locked livery with the paint shop open.
    for (elUIItem* part : {purchaseButton.get(), static_cast<elUIItem*>(purchasePressText.get()),
                           static_cast<elUIItem*>(purchasePostfixText.get())})
        if (part) part->setVisible(offered);
}

// Counts the move into the paint shop as open.
bool gaVehicleSelect::paintShopOpen() const { return mode == kToPaintShop || mode == kPaintShop; }

void gaVehicleSelect::setSwatchesVisible(bool shown) {
    for (int32_t i = 0; i < kSwatches; ++i) {
        if (swatchItems[i]) swatchItems[i]->setVisible(shown);
        show(swatchFills[i].get(), shown);
    }
    show(swatchCursor.get(), shown);
}

void gaVehicleSelect::applyPaint() {
    // Copies the 12 floats of the chosen swatch into the paint shader.
    if (vehicleIndex < 0 || vehicleIndex >= kBays || !paintModels[vehicleIndex]) return;
    elSSP<elVisualShader> material = paintModels[vehicleIndex]->getShader();
    if (!material) return;
    material->paintFlag = 1;
    const float* paint = paintEntry(driverColour(), vehicleIndex, paintIndex);
    for (int32_t k = 0; k < 12; ++k) material->floats6[k] = paint[k];
}

// --- input in the paint shop ------------------------------------------------------------------

void gaVehicleSelect::handlePaintShopInput() {
    gaAudioManager* audio = gaAudioManager::instance();
    auto cycle = [audio] {
        if (audio) audio->playMenuCycleSound();
    };
    // One action per call, taken in the order below. Purchase applies only to a locked livery;
    // otherwise it falls through to the later tests.
    if ((input.purchaseKey || input.purchasePrompt) && liveryLocked) {
        openTokenExchange();
    } else if (input.back) {
        for (elUIItem* part : {purchaseButton.get(), static_cast<elUIItem*>(purchasePressText.get()),
                               static_cast<elUIItem*>(purchasePostfixText.get())})
            if (part) part->setVisible(false);
        setSwatchesVisible(false);
        const int32_t c = driverColour();
        gaSaveGameChunkSettings* chunk = settings();
        // Saved only with a usable colour and bay. The paint is stored only for the custom paint,
        // the livery only when unlocked. The dirty flag is set only when a value changes.
        if (chunk && usableColour(c) && vehicleIndex >= 0 && vehicleIndex < kBays) {
            auto write = [chunk](int32_t& field, int32_t value) {
                if (field == value) return;
                field = value;
                chunk->dirty = 1;
            };
            if (liveryIndex == kCustomPaint) write(chunk->paintColour[c][vehicleIndex], paintIndex);
            if (!liveryLocked) write(chunk->livery[c][vehicleIndex], liveryIndex);
        }
        mode = kToCarousel;
        phase = kFadingOut;
        startCarouselFades();
        if (audio) audio->playMenuConfirmSound();
    } else if (input.tab >= 0) {
        // A direct tab choice plays no cycle sound.
        liveryIndex = input.tab;
        applyLivery();
    } else if (input.up) {
        // Up and down wrap between tab 0 and the custom-paint tab.
        liveryIndex = liveryIndex == 0 ? kCustomPaint : liveryIndex - 1;
        applyLivery();
        cycle();
    } else if (input.down) {
        liveryIndex = liveryIndex == kCustomPaint ? 0 : liveryIndex + 1;
        applyLivery();
        cycle();
    } else if (input.swatch >= 0) {
        paintIndex = input.swatch;
        moveSwatchCursor();
        applyPaint();
    } else if (input.left && liveryIndex == kCustomPaint) {
        cycle();
        paintIndex = paintIndex == 0 ? kSwatches - 1 : paintIndex - 1;
        moveSwatchCursor();
        applyPaint();
    } else if (input.right && liveryIndex == kCustomPaint) {
        cycle();
        paintIndex = paintIndex == kSwatches - 1 ? 0 : paintIndex + 1;
        moveSwatchCursor();
        applyPaint();
    }
}

void gaVehicleSelect::startCarouselFades() {
    if (visualController) {
        // Fades each group from the alpha it currently shows down to 0; phaseTimer then drives
        // updateState's fade-out.
        visualController->addFade(kPanelGroup, 1.0f, 0.0f, kGarageFade);
        for (int32_t t = 0; t < kLiveries; ++t)
            visualController->addFade(tabGroup(t), t == liveryIndex ? 1.0f : 0.25f, 0.0f, kGarageFade);
    }
    phaseTimer = kGarageFade;
}
