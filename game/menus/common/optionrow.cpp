/*
 * Builds a two-choice option row: a centred bar with a label on its left and two toggle buttons at
 * its right, the chosen one showing the ticked sprite, plus an optional faded, flipped reflection
 * below each part. createOptionRow makes the items, and selectOptionPair later swaps the ticked
 * and unticked sprites when the choice changes. Both draw from the UI manager's sprite table.
 * shownSpriteRow tells which table row an item currently shows. The mirror sprite defs belong to
 * the caller, and their addresses are handed to the items.
 */
#include "game/menus/common/optionrow.h"

#include <algorithm>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/common/buttonpromptbar.h"
#include "game/ui/uispritetable.h"

namespace {

constexpr int32_t kRowChosen = gaUISpriteTable::kRowTickedToggle;
constexpr int32_t kRowNotChosen = gaUISpriteTable::kRowUntickedToggle;
constexpr int32_t kRowBar = gaUISpriteTable::kRowOptionBarSmall;
constexpr float kEdge = 12.0f;
constexpr int32_t kRowFont = 2;
constexpr float kMirrorAlpha = 0.4f;
constexpr uint8_t kNoFocus = uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));

// A row outside the table falls back to row 0; there is no result when the table is empty or
// missing.
const elUISpriteDef* tableRow(int32_t row) {
    elUIManager* ui = elUIManager::instance();
    if (!ui || !ui->spriteEntries || ui->spriteEntryCount <= 0) return nullptr;
    return &ui->spriteEntries[row >= 0 && row < ui->spriteEntryCount ? row : 0];
}

// The mirror picture of a row: flipped top to bottom and cut to half its height.
void mirrorOf(elUISpriteDef& out, int32_t row) {
    // With no table, out keeps its old picture but is still flipped and cropped.
    if (const elUISpriteDef* def = tableRow(row)) out = *def;
    out.flipStatesVertically();
    out.cropHeight(0.5f);
}

// Mirrors draw at layer -2 in white at 0.4 alpha, graded to full transparency.
void mirrorLook(elUIItem& item) {
    item.layer = -2;
    item.setColour(elColour(1, 1, 1, kMirrorAlpha));
    item.setGradientColour(elColour(1, 1, 1, 0));
    item.setColourMode(2);
}

elSSP<elUIItemText> rowText(const char* key, float x, float y, int32_t hAlign, float wrap) {
    elSSP<elUIItemText> t = elUIItemText::createFromKey(key, x, y, kRowFont, hAlign, 1, wrap, -1.0f);
    t->setColour(elColour(0, 0, 0, 1));
    t->flags &= kNoFocus;
    return t;
}

elSSP<elUIItemText> mirrorText(const char* key, float x, float y, int32_t hAlign, float wrap) {
    elSSP<elUIItemText> t = rowText(key, x, y, hAlign, wrap);
    t->setColour(elColour(0, 0, 0, kMirrorAlpha));
    if (!t->flipGlyphs) t->swapGlyphVariant();
    return t;
}

// No UI manager check here; createOptionRow returns early without one.
elSSP<elUIItem> rowButton(int32_t id, int32_t row, float x, float y) {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIItem> b = ui->createSprite(elVec2(x, y), row, 4, id);
    b->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    b->buttonMask = 0;
    b->setConfirmSound(ui->confirmSound);
    return b;
}

void placeAt(elUIItem& item, float x, float y) {
    item.setPosition(elVec2(x, y));
    item.moveVelocity = elVec2(0, 0);
    item.layout();
}

}  // namespace

// The result is the table index of the sprite def behind the item's first visual. It is -1 for no
// visuals or for a def outside the table, such as a mirror's copied def.
int32_t shownSpriteRow(const elUIItem* item) {
    elUIManager* ui = elUIManager::instance();
    if (!item || item->visuals.empty() || !ui || !ui->spriteEntries) return -1;
    const elUISpriteDef* def = item->visuals.front().spriteDef;
    if (def < ui->spriteEntries || def >= ui->spriteEntries + ui->spriteEntryCount) return -1;
    return static_cast<int32_t>(def - ui->spriteEntries);
}

void createOptionRow(elUIScreen& screen, int32_t firstId, int32_t secondId, float y, const char* labelKey,
                     bool firstChosen, const char* firstLabelKey, const char* secondLabelKey, bool withReflection,
                     elUISpriteDef& rowDef, elUISpriteDef& firstDef, elUISpriteDef& secondDef) {
    elUIManager* ui = elUIManager::instance();
    if (!ui) return;
    const float W = getUIScreenSize(false).x;

    // The bar, made at the origin and added as a child, sets the row's size.
    elSSP<elUIItem> bar = ui->createSprite(elVec2(0, 0), kRowBar, 4, -1);
    bar->layer = -2;
    const float bw = bar->size.x, bh = bar->size.y;
    elSSP<elUIItem> row(new elUIItem(-1, kUIItemPlain, 0.5f * W, y, bw, bh));
    row->setAnchor(4);
    row->addChild(bar);
    row->flags &= uint8_t(~elUIItem::kSelectable);
    const float rowX = row->position.x;

    const int32_t secondRow = firstChosen ? kRowNotChosen : kRowChosen;
    const int32_t firstRow = firstChosen ? kRowChosen : kRowNotChosen;
    elSSP<elUIItem> second = rowButton(secondId, secondRow, 0, y);
    const float w2 = second->size.x;
    // The second button stands 12 in from the bar's right edge, measured by its centre. With W =
    // 1280, bw = 800 and w2 = 100 it lands at 640 + 350 − 12 = 978.
    placeAt(*second, rowX + (bw - w2) / 2.0f - kEdge, y);
    second->addChild(rowText(secondLabelKey, 0, 0, 1, w2));
    second->groupMask = elUIScreen::kGroupMoveBit;

    elSSP<elUIItem> first = rowButton(firstId, firstRow, 0, y);
    const float w1 = first->size.x;
    // The first button stands 12 left of the second; in the same example with w1 = 100 that is
    // 866.
    placeAt(*first, second->position.x - w1 - kEdge, y);
    first->addChild(rowText(firstLabelKey, 0, 0, 1, w1));
    first->groupMask = elUIScreen::kGroupMoveBit;

    // The label runs from 12 inside the row's left edge to 12 before the first
    // button. Measured from the row's centre, as positions are, the room would
    // be a few pixels on a row whose buttons stand right of its middle, and the
    // label would be drawn a letter a line.
    const float labelLeft = rowX - bw / 2.0f + kEdge;
    // In the example the label starts at 252 and wraps at 866 − 50 − 12 − 252 = 552; the max keeps
    // the width from going negative.
    const float labelWrap = std::max(0.0f, first->position.x - w1 / 2.0f - kEdge - labelLeft);
    // The label's x is relative to the row's centre: −388 in the example, which is 252 on screen.
    row->addChild(rowText(labelKey, kEdge - bw / 2.0f, 0, 0, labelWrap));
    row->groupMask = elUIScreen::kGroupMoveBit;

    if (withReflection) {
        mirrorOf(rowDef, kRowBar);
        mirrorOf(firstDef, firstRow);
        mirrorOf(secondDef, secondRow);
        // The mirrored bar sits one bar height below the row, and the mirrored label a further 20
        // below that.
        elSSP<elUIItem> mirrorBar = ui->createSpriteFromEntry(elVec2(0, bh), &rowDef, 4, -1);
        mirrorLook(*mirrorBar);
        row->addChild(mirrorBar);
        row->addChild(mirrorText(labelKey, kEdge - bw / 2.0f, bh + 20.0f, 0, labelWrap));
        struct {
            elUIItem* button;
            elUISpriteDef* def;
            int32_t id;
            const char* key;
            float width;
        } mirrors[2] = {{second.get(), &secondDef, secondId, secondLabelKey, w2},
                        {first.get(), &firstDef, firstId, firstLabelKey, w1}};
        for (auto& m : mirrors) {
            // Each mirror image takes its button's id plus 10000, so selectOptionPair can find it.
            elSSP<elUIItem> image = ui->createSpriteFromEntry(elVec2(0, bh + 5.0f), m.def, 4, m.id + kMirrorIdOffset);
            mirrorLook(*image);
            m.button->addChild(image);
            m.button->addChild(mirrorText(m.key, 0, bh + 20.0f, 1, m.width));
        }
    }
    screen.addItem(second);
    screen.addItem(first);
    screen.addItem(row);
}

// Returns false when either button is missing or chosenId names neither. Choosing the first always
// sets both sprites. Choosing the second swaps them only while the first shows the ticked row, so
// choosing it again changes nothing.
bool selectOptionPair(elUIScreen& screen, int32_t chosenId, int32_t firstId, int32_t secondId, bool withReflection,
                      elUISpriteDef& firstDef, elUISpriteDef& secondDef) {
    elSSP<elUIItem> first = screen.findItem(firstId);
    elSSP<elUIItem> second = screen.findItem(secondId);
    elSSP<elUIItem> firstMirror, secondMirror;
    if (withReflection) {
        // Both defs are rebuilt before the checks, even when the call returns false. firstDef
        // becomes the ticked mirror and secondDef the unticked one, and each branch hands them to
        // whichever mirror is now chosen.
        mirrorOf(firstDef, kRowChosen);
        mirrorOf(secondDef, kRowNotChosen);
        firstMirror = screen.findItem(firstId + kMirrorIdOffset);
        secondMirror = screen.findItem(secondId + kMirrorIdOffset);
    }
    if (!first || !second || (chosenId != firstId && chosenId != secondId)) return false;
    if (chosenId == firstId) {
        first->setSprite(tableRow(kRowChosen));
        second->setSprite(tableRow(kRowNotChosen));
        if (firstMirror) firstMirror->setSprite(&firstDef);
        if (secondMirror) secondMirror->setSprite(&secondDef);
    } else if (shownSpriteRow(first.get()) == kRowChosen) {
        second->setSprite(tableRow(kRowChosen));
        first->setSprite(tableRow(kRowNotChosen));
        if (firstMirror) firstMirror->setSprite(&secondDef);
        if (secondMirror) secondMirror->setSprite(&firstDef);
    }
    return true;
}
