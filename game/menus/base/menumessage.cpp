/*
 * Runs the message box state: other code fills the title, lines, target and optional texture,
 * sheet and piece fields, then switches here. On enter it remembers the previous state, loads the
 * button textures and, for the "PieceBG" texture, swaps the player views for a view of its own.
 * createItems sizes a pop-up box to the measured text, stacks the lines, title and OK button
 * inside it and selects the button. Confirming leaves for nextStateId, or for the entry state when
 * that is kStateNone, and exit restores the views and clears every message field.
 */
#include "game/menus/base/menumessage.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/menus/common/menumakers.h"

namespace {
// Returns 0 when there is no UI manager, no such font or no text, so an unmeasurable text leaves
// the box at full width.
float widthOf(int32_t font, const char* text) {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> f = ui ? ui->getFont(font) : elSSP<elUIFont>();
    return f && text ? f->measureText(text) : 0.0f;
}

// Black, drawn above the box, and stripped of the focusable and selectable flags so selection
// cannot land on the text.
elSSP<elUIItemText> messageText(const char* text, float x, float y, int32_t font, int32_t hAlign, int32_t vAlign,
                                float wrap) {
    elSSP<elUIItemText> t = elUIItemText::create(text, x, y, font, hAlign, vAlign, wrap, -1.0f);
    t->setColour(elColour(0.0f, 0.0f, 0.0f, 1.0f));
    t->layer = gaMenuMessage::kTextDrawOrder;
    t->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
    return t;
}
}  // namespace

gaMenuMessage::gaMenuMessage() : gaMenuList(kStateMessageBox) {}

gaMenuMessage::~gaMenuMessage() {
    menuView.reset();
    box.reset();
}

void gaMenuMessage::setTitle(const char* text) {
    gaCopyFixedText(title, sizeof title, text);
    hasTitle = 1;
}

void gaMenuMessage::setLine1(const char* text) {
    gaCopyFixedText(line1, sizeof line1, text);
    hasLine1 = 1;
}

void gaMenuMessage::setLine2(const char* text) {
    gaCopyFixedText(line2, sizeof line2, text);
    hasLine2 = 1;
}

// entryStateId is kept, and nextStateId becomes kStateNone, so the next showing falls back to its
// entry state unless a target is set again.
void gaMenuMessage::clearMessage() {
    hasTitle = hasLine1 = hasLine2 = 0;
    title[0] = line1[0] = line2[0] = '\0';
    fadeToWhite = 0;
    hasPiece = 0;
    textureName[0] = sheetName[0] = '\0';
    nextStateId = kStateNone;
}

bool gaMenuMessage::rootMoving() const { return screen && screen->root && screen->root->isAnimating(); }

elSSP<gaView> gaMenuMessage::getMenuView() { return menuView ? menuView : gaMenuList::getMenuView(); }

void gaMenuMessage::onControllerLost() {
    if (box) box->setVisible(false);
}

void gaMenuMessage::onControllerRestored() {
    if (box) box->setVisible(true);
}

void gaMenuMessage::fillItems(std::vector<gaMenuListItem>&, gaMenuListSettings& s) {
    // Same choice as in handleInput: the set target, else the state shown before the box. No items
    // are added.
    s.backTargetId = nextStateId != kStateNone ? nextStateId : entryStateId;
    s.backAllowed = 1;
    s.backFadeKind = 0;
    s.itemsPerPage = 2;
    s.wrapWhenAllFit = 1;
}

void gaMenuMessage::setPlayerViews(bool on) {
    gaGame* game = gaGame::instance();
    // With no game instance the loop runs zero times.
    const int32_t count = game ? game->activeViewCount : 0;
    for (int32_t v = 0; v < count; ++v)
        if (elSSP<gaView> view = game->getView(v)) view->onScreen = on ? 1 : 0;
}

void gaMenuMessage::enter(int32_t previousId) {
    // Kept as the fallback target for confirm and back when nextStateId is kStateNone.
    entryStateId = previousId;
    // The OK button's picture.
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource("FE/Common/StandardUI/AcceptButton"), false);
        device->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
    }
    // The view is created before the base enter, and the player views are hidden only after that
    // enter.
    if (std::strcmp(getMenuTexture(), kOwnViewTexture) == 0) {
        menuView = new gaView("menuView", 1, 256, 0, 0);
        menuView->setRect(0, 0, 639, 455);
    }
    gaMenuList::enter(previousId);
    if (menuView) {
        setPlayerViews(false);
        menuView->onScreen = 1;
    }
}

void gaMenuMessage::createItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    gaMenuList::createItems(s, background);
    if (!screen) return;
    float w = kFullWidth;
    float m = 0.0f;
    if (hasTitle) m = std::max(m, widthOf(5, title));
    if (hasLine1) m = std::max(m, widthOf(6, line1));
    if (hasLine2) m = std::max(m, widthOf(6, line2));
    // Narrow text shrinks the box: a widest text of 200 gives a width of 210, while 100 (not above
    // 185) or 400 keeps 365, and the lines wrap at w - 5.
    if (m > kNarrowLimit && m < kFullWidth) w = m + 10.0f;

    const elVec2 size = getUIScreenSize();
    // Centred horizontally, 20 units below the screen's middle.
    box = new gaUIPopUpBox(0.5f * size.x, 0.5f * size.y + 20.0f, w, kBaseHeight);
    box->setDrawOrder(kBoxDrawOrder);
    if (hasPiece) box->resize(elVec2(w, kBaseHeight + pieceHeight));
    screen->addItem(elSSP<elUIItem>(box.get()));
    box->groupMask = elUIScreen::kGroupMoveBit;

    // Line 2 is placed below line 1; without line 1 it reads line 1's height as 0.
    float h = 0.0f, line1Height = 0.0f;
    elSSP<elUIItemText> first, second;
    if (hasLine1) {
        first = messageText(line1, 0.0f, 0.0f, 6, 1, 0, w - 5.0f);
        box->addChild(elSSP<elUIItem>(first.get()));
        line1Height = first->size.y;
        h = line1Height;
    }
    if (hasLine2) {
        h += 15.0f;
        second = messageText(line2, 0.0f, 0.0f, 6, 1, 0, w - 5.0f);
        box->addChild(elSSP<elUIItem>(second.get()));
        h += second->size.y;
    }
    float height = kBaseHeight;
    // Grows only when the text is taller than 30: lines of 24 and 24 give h = 24 + 15 + 24 = 63
    // and a height of 113.
    if (h > 30.0f) {
        height = h + 50.0f;
        box->resize(elVec2(w, height));
    }
    boxSize = elVec2(w, height);
    line1Item = first;
    line2Item = second;
    for (auto [item, y] : {std::pair{first.get(), -0.5f * height}, std::pair{second.get(), line1Height - 0.5f * height + 15.0f}})
        if (item) {
            item->setPosition(elVec2(0.0f, y));
            item->moveVelocity = elVec2(0.0f, 0.0f);
            item->layout();
        }
    if (hasTitle) {
        // Left-aligned to the box's left edge, 16 above its top, in white.
        elSSP<elUIItemText> t = messageText(title, -0.5f * w, -0.5f * height - 16.0f, 5, 0, 2, w - 10.0f);
        t->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
        box->addChild(elSSP<elUIItem>(t.get()));
    }
    elSSP<elUIItem> ok = createPromptButton(kOkSpriteEntry, "OkButtonText", 2);
    // Without a prompt button the box gets no OK button and no piece.
    if (!ok) return;
    ok->setPosition(elVec2(0.0f, 0.5f * height - 10.0f));
    ok->layer = kTextDrawOrder;
    ok->moveVelocity = elVec2(0.0f, 0.0f);
    ok->layout();
    box->addChild(ok);
    screen->selectItem(ok.get());

    if (hasPiece) {
        elUIManager* ui = elUIManager::instance();
        if (ui && ui->spriteEntries) {
            // Uses entry 14 only when the table holds more than 14 entries, otherwise entry 0.
            pieceSprite = ui->spriteEntries[ui->spriteEntryCount > kOkSpriteEntry ? kOkSpriteEntry : 0];
            pieceSprite.flipStatesVertically();
            elSSP<elUIItem> piece =
                ui->createSpriteFromEntry(elVec2(0.0f, pieceHeight - height + 20.0f), &pieceSprite, 4, -1);
            piece->setAlpha(0.4f);
            elSSP<elUIItemText> label =
                elUIItemText::createFromKey("OkButtonText", -70.0f, 0.0f, 6, 0, 1, 608.0f, -1.0f);
            label->swapGlyphVariant();
            label->setColour(elColour(0.0f, 0.0f, 0.0f, 0.4f));
            piece->addChild(elSSP<elUIItem>(label.get()));
            ok->addChild(piece);
            if (box->centrePiece) box->centrePiece->setAlpha(0.5f);
        }
    }
}

void gaMenuMessage::handleInput(int32_t r) {
    if (r == -1) return;
    // Both the list's confirm id and the OK button's id go to the same target as the back target;
    // the fade is white only when fadeToWhite is set.
    if (r == kConfirmId || r == kOkButtonId) {
        const int32_t target = nextStateId != kStateNone ? nextStateId : entryStateId;
        leaveItemsForward();
        menuDirectionForward = 1;
        leave(target, fadeToWhite ? kFadeWhite : kFadeNone, 0, kTransitionDirect, 1);
    }
    // The base still sees every result, confirm included, and menuDirectionForward is then forced
    // to 1, so going back also counts as forward.
    gaMenuList::handleInput(r);
    menuDirectionForward = 1;
}

void gaMenuMessage::destroyItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    // Drops this class's references before the base tears the screen down.
    box.reset();
    line1Item.reset();
    line2Item.reset();
    gaMenuList::destroyItems(s, background);
}

void gaMenuMessage::exit(int32_t nextId) {
    box.reset();
    gaMenuList::exit(nextId);
    if (menuView) {
        menuView->onScreen = 0;
        setPlayerViews(true);
        menuView.reset();
    }
    // Each set of texts shows once; callers must set them again before the next switch.
    clearMessage();
}
