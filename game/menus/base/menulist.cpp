/*
 * Builds a gaMenu into a list of selectable rows: createItems asks the subclass's fillItems for
 * the item data and settings, then builds one sprite row per item up to itemsPerPage, the player
 * prompts and the hotkey buttons. Each active update reads the screen's result, highlights a newly
 * selected row and turns a confirm, a back or a row pick into leave with the item's target state,
 * fade and transition. Rows scale and fade in on enter and out on leave, and the direction comes
 * from the shared menuDirectionForward flag, which the next menu's enterItems reads. items and
 * rows run in parallel by index, and the code treats each row sprite's id as its item index.
 */
#include "game/menus/base/menulist.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/steptime.h"
#include "game/menus/common/menumakers.h"
#include "game/menus/common/menutext.h"

// Shared across all menus: set to 1 when an item is activated and to 0 when going back; enterItems
// picks its starting scale from it.
uint8_t menuDirectionForward = 1;

namespace {
const elColour kHighlightSprite(1.0f, 0.847f, 0.0f, 1.0f);
const elColour kHighlightText(0.51f, 0.2f, 0.019f, 1.0f);
const elColour kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const elAudioName kConfirmSoundName("UI/MenuNav/UI_Confirm");
const elAudioName kCycleSoundName("UI/MenuNav/UI_Cycle");

elSSP<elUIItem> textItem(const char* text, const elVec2& at, int32_t font, const int32_t align[2], float wrap,
                         const elColour& colour) {
    elSSP<elUIItemText> t = elUIItemText::create(text, at.x, at.y, font, align[0], align[1], wrap, -1.0f);
    t->setColour(colour);
    // Text items are neither focusable nor selectable, so navigation lands only on the row
    // sprites.
    t->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
    return elSSP<elUIItem>(t.get());
}

void placePrompt(elUIItem& item, const elVec2& at) {
    item.setPosition(at);
    // Zeroing the velocity stops any motion the item had.
    item.moveVelocity = elVec2(0.0f, 0.0f);
    item.layout();
    item.setColour(kWhite);
    item.layer = gaMenuList::kPromptDrawOrder;
}
}  // namespace

// Copies at most size - 1 bytes and always terminates: size 4 and "hello" give "hel". A null text
// gives an empty string, and a null out or a size of 0 writes nothing.
void gaCopyFixedText(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

gaMenuListItem::gaMenuListItem(const char* k, int32_t entry, const elVec2& at)
    : text(localisedText(k ? k : "")), key(k ? k : ""), spriteEntry(entry), position(at) {
    // An empty key gives an empty text.
    if (key.empty()) text.clear();
}

gaMenuList::gaMenuList(int32_t stateId) : gaMenu(stateId) {
    const elVec2 size = getUIScreenSize();
    // On a 1280 by 720 screen the continue sprite sits at (1152, 648) and its text at (1088, 648).
    promptAnchors[0] = elVec2(0.9f * size.x, 0.9f * size.y);
    promptAnchors[1] = elVec2(0.85f * size.x, 0.9f * size.y);
    // The back prompt mirrors the continue prompt in the bottom-left corner: at the
    // screen's corner itself its label would stand above the top edge.
    backPromptAnchors[0] = elVec2(0.1f * size.x, 0.9f * size.y);
    // This second anchor is an offset that buildPrompts adds to the first: on a 1280 by 720 screen
    // the back text lands at (128 + 57.6, 648 - 0.36) = (185.6, 647.64).
    backPromptAnchors[1] = elVec2(0.045f * size.x, -0.0005f * size.y);
}

gaMenuList::~gaMenuList() = default;

elUIItem* gaMenuList::rowSprite(int32_t i) const {
    // Indices outside rows give nullptr.
    return i >= 0 && static_cast<size_t>(i) < rows.size() ? rows[static_cast<size_t>(i)].sprite.get() : nullptr;
}

bool gaMenuList::rowsMoving() const {
    for (const gaMenuListRow& row : rows)
        if (row.sprite && row.sprite->isAnimating()) return true;
    return false;
}

void gaMenuList::setAltCycleSound(elUIItem& item, const elAudioName& name) { item.setHoverSound(name); }

void gaMenuList::createItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    gaMenu::createItems(s, background);
    // The settings are reset to their defaults before fillItems, so nothing carries over from an
    // earlier visit except the back target set next.
    settings = gaMenuListSettings();
    settings.backTargetId = returnStateId;
    items.clear();
    // The screen is detached from its view while fillItems runs and attached to the menu view
    // again afterwards.
    if (screen) screen->detachView();
    fillItems(items, settings);
    if (screen) {
        elSSP<gaView> view = getMenuView();
        screen->attachToView(view ? view->engineView() : nullptr);
    }
    if (settings.titleToken != -1 && screen) {
        elStringManager* strings = elStringManager::instance();
        const char* text = strings ? strings->getTextByIndex(settings.titleToken) : nullptr;
        // A title token whose text is missing or empty shows "(ERROR)".
        titleItem = elSSP<elUIItem>(createCaptionText(text && *text ? text : "(ERROR)", 320.0f, 64.0f).get());
        screen->addItem(titleItem);
    }
    const int32_t count = static_cast<int32_t>(items.size());
    // A remembered index past the end is clamped: 7 with 5 items becomes 4, and an empty list
    // gives 0.
    rememberedIndex = count == 0 ? 0 : std::clamp(rememberedIndex, 0, count - 1);
    currentIndex = rememberedIndex;
    if (screen) layoutItems(*screen);
    buildPrompts();
    if (!rows.empty() && screen) {
        // The selected row starts at its item's selected scale.
        if (elSSP<elUIItem> selected = screen->getSelectedItem())
            if (isValidIndex(selected->id))
                selected->scaleToRecursive(items[static_cast<size_t>(selected->id)].selectedScale, kSelectScaleSeconds);
    }
    buildButtonItems();
}

void gaMenuList::layoutItems(elUIScreen& s) {
    // Rows are centred on listOrigin: with 3 rows, an origin y of 300 and a step y of 50 they land
    // at 225, 275 and 325. Only the first itemsPerPage items get rows, and a negative itemsPerPage
    // gives none.
    const int32_t perPage = std::max(settings.itemsPerPage, 0);
    const int32_t n = std::min(perPage, static_cast<int32_t>(items.size()));
    for (int32_t i = 0; i < n; ++i) {
        const elVec2 p(settings.listOrigin.x - settings.listStep.x * static_cast<float>(n) * 0.5f +
                           settings.listStep.x * static_cast<float>(i),
                       settings.listOrigin.y - settings.listStep.y * static_cast<float>(n) * 0.5f +
                           settings.listStep.y * static_cast<float>(i));
        createRow(i, p);
    }
    if (currentIndex == -1) currentIndex = 0;
    s.selectItemById(currentIndex);
}

void gaMenuList::createRow(int32_t i, elVec2 p) {
    if (!isValidIndex(i) || !screen) return;
    const gaMenuListItem& d = items[static_cast<size_t>(i)];
    // The computed point is used only when both coordinates hold kAutoPosition; otherwise the
    // item's own position wins.
    if (d.position.x != gaMenuListItem::kAutoPosition || d.position.y != gaMenuListItem::kAutoPosition) p = d.position;
    elUIManager* ui = elUIManager::instance();
    // A spriteEntry of 0 falls back to the list's default entry.
    const int32_t entry = d.spriteEntry != 0 ? d.spriteEntry : settings.defaultSpriteEntry;
    gaMenuListRow row;
    // Without a UI manager a plain item with the row's index is made instead.
    row.sprite = ui ? ui->createSprite(p, entry, 4, i) : elSSP<elUIItem>(new elUIItem(i, kUIItemPlain, p.x, p.y, 0, 0));
    elUIItem& sprite = *row.sprite;
    sprite.setDisabled(false);
    sprite.flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    sprite.buttonMask = 0;
    sprite.setColour(d.spriteColour);
    // Rows past the 32 bits of the mask take part in no group move.
    sprite.groupMask = i < 32 ? (1u << i) : 0u;
    // The UI manager's sounds are used when it exists, the fixed names otherwise.
    sprite.setCycleSound(ui ? ui->cycleSound : kCycleSoundName);
    sprite.setConfirmSound(ui ? ui->confirmSound : kConfirmSoundName);
    setAltCycleSound(sprite, ui ? ui->cycleSound2 : kCycleSoundName);
    createItemText(row, i);
    if (settings.noWrap)
        sprite.flags &= static_cast<uint8_t>(~elUIItem::kWrapNavigation);
    else
        sprite.flags |= elUIItem::kWrapNavigation;
    // The landed item has no alternate-navigation word: mode 3 is stored as it is.
    sprite.navigationMode = settings.navigationMode;
    // The item's own enabled state is applied only after the rest of the setup.
    sprite.setDisabled(!d.enabled);
    screen->addItem(row.sprite);
    rows.push_back(row);
}

void gaMenuList::createItemText(gaMenuListRow& row, int32_t i) {
    if (!isValidIndex(i) || !row.sprite) return;
    const gaMenuListItem& d = items[static_cast<size_t>(i)];
    elUIItem& sprite = *row.sprite;
    // wrapTextToSprite wraps the text at the sprite's width; otherwise the fixed kTextWrap
    // applies.
    const float wrap = settings.wrapTextToSprite ? sprite.size.x : kTextWrap;
    elSSP<elUIItemText> main =
        elUIItemText::create(d.text.c_str(), d.textOffset.x, d.textOffset.y, d.textFont, d.textAlign[0], d.textAlign[1],
                             wrap, -1.0f);
    main->setColour(d.textColour);
    // Only an item built from a non-empty key passes the key on to its text item.
    if (!d.key.empty()) main->key = d.key;
    main->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
    main->id = sprite.id;
    row.text = elSSP<elUIItem>(main.get());
    sprite.addChild(row.text);
    // Label and sub-label are added only when their first character is non-zero; both are placed
    // relative to the main text's offset and wrap at the sprite's width.
    if (d.label[0])
        sprite.addChild(textItem(d.label, d.textOffset + d.labelOffset, d.labelFont, d.labelAlign, sprite.size.x,
                                 d.labelColour));
    if (d.subLabel[0])
        sprite.addChild(textItem(d.subLabel, d.textOffset + d.subLabelOffset, d.labelFont, d.labelAlign, sprite.size.x,
                                 d.subLabelColour));
}

void gaMenuList::buildButtonItems() {
    if (!screen) return;
    confirmButton = createConfirmHotkeySprite(0);
    if (confirmButton) {
        confirmButton->setConfirmSound(elAudioName());
        screen->addItem(confirmButton);
    }
    // The back hotkey exists only when the list allows going back.
    if (settings.backAllowed) {
        backButton = createBackHotkeySprite(0);
        if (backButton) screen->addItem(backButton);
    }
}

void gaMenuList::buildPrompts() {
    if (!screen) return;
    // At most two players get prompts; with two, resolvePromptPosition puts each pair in its
    // player's half of the screen.
    const int32_t players = std::min(playerCount, 2);
    for (int32_t p = 0; p < players; ++p) {
        const elVec2 sprite = resolvePromptPosition(playerCount, promptAnchors[0].x, promptAnchors[0].y, p);
        const elVec2 text = resolvePromptPosition(playerCount, promptAnchors[1].x, promptAnchors[1].y, p);
        elSSP<elUIItem>& cs = continuePrompts[p][0];
        elSSP<elUIItem>& ct = continuePrompts[p][1];
        cs = createConfirmHotkeySprite(kContinueSpriteEntry);
        if (cs) {
            placePrompt(*cs, sprite);
            screen->addItem(cs);
        }
        // The continue text ends at its anchor, left of its sprite, so a long label (a
        // key name added in keyboard mode) runs away from the screen's right edge.
        ct = elSSP<elUIItem>(
            elUIItemText::createFromKey("ContinueButtonText", text.x, text.y, 5, 2, 1, 0.0f, -1.0f).get());
        placePrompt(*ct, text);
        ct->setVisible(true);
        screen->addItem(ct);
        // Without back allowed, a player gets only the continue prompt.
        if (!settings.backAllowed) continue;
        const elVec2 back = resolvePromptPosition(playerCount, backPromptAnchors[0].x, backPromptAnchors[0].y, p);
        // The back text stands at the back anchor plus the offset held in backPromptAnchors[1].
        const elVec2 backText =
            resolvePromptPosition(playerCount, backPromptAnchors[0].x + backPromptAnchors[1].x,
                                  backPromptAnchors[0].y + backPromptAnchors[1].y, p);
        elSSP<elUIItem>& bs = backPrompts[p][0];
        elSSP<elUIItem>& bt = backPrompts[p][1];
        bs = createBackHotkeySprite(kBackSpriteEntry);
        if (bs) {
            placePrompt(*bs, back);
            screen->addItem(bs);
        }
        bt = elSSP<elUIItem>(
            elUIItemText::createFromKey("BackButtonText", backText.x, backText.y, 5, 0, 1, 0.0f, -1.0f).get());
        placePrompt(*bt, backText);
        bt->setVisible(true);
        screen->addItem(bt);
    }
}

void gaMenuList::enter(int32_t previousId) {
    highlightedIndex = currentIndex = rememberedIndex;
    // gaMenu::enter calls createItems, which clamps rememberedIndex and builds the rows, so
    // enterItems and the selection below see the finished rows.
    gaMenu::enter(previousId);
    enterItems();
    highlightedItem = screen ? screen->getSelectedItem() : elSSP<elUIItem>();
    // The selected row is highlighted at once, before the first active update.
    if (highlightedItem) selectRow(highlightedItem->id);
}

void gaMenuList::updateActive() {
    const int32_t r = screen ? screen->update(stepTimeScaled) : -1;
    // While any row sprite is still animating, the screen's result for this update is dropped: no
    // input, highlight change or afterInput.
    if (rowsMoving()) return;
    for (gaMenuListRow& row : rows)
        for (int32_t k = 0; k < 2; ++k) {
            elUIItem* d = row.decorations[k].get();
            // A decoration in a highlight turn is left to that motion; the others spin decorSpin
            // degrees per update, the second the other way, without scaling by step time.
            if (!d || d->rotationVelocity != 0.0f) continue;
            const float spin = k == 0 ? settings.decorSpin : -settings.decorSpin;
            d->setRotationDegrees(d->rotation * elUIItem::kRadToDeg + spin);
        }
    const int32_t id = screen ? screen->getSelectedItemId() : -1;
    // An id of -1 also passes, leaving currentIndex at -1, which handleInput treats as having no
    // target.
    if (id < static_cast<int32_t>(items.size())) currentIndex = id;
    handleInput(r);
    // The highlight moves only when the selection changed since the last update.
    if (highlightedIndex != id) {
        highlightItem(id);
        highlightedIndex = id;
    }
    afterInput();
}

void gaMenuList::handleInput(int32_t r) {
    // r is the screen's update result: -1 for nothing, the confirm id, the back id, a row index,
    // or anything else, which goes to onOtherInput.
    if (r == -1) return;
    if (r == kConfirmId) {
        const int32_t selected = screen ? screen->getSelectedItemId() : -1;
        // A confirm falls to onConfirmWithoutTarget when there are no items, nothing valid is
        // selected or the current item leads to kStateNone.
        if (items.empty() || currentIndex == -1 || !isValidIndex(selected) || !isValidIndex(currentIndex) ||
            items[static_cast<size_t>(currentIndex)].targetStateId == kStateNone)
            onConfirmWithoutTarget();
        else
            activateItem(currentIndex);
        return;
    }
    if (r == kBackId) {
        // goBack here always returns true after starting the back animation, so leave follows
        // unless backBlocked is set; the back leave fades no music and uses a direct transition.
        if (!settings.backBlocked && goBack()) leave(settings.backTargetId, settings.backFadeKind, 0, kTransitionDirect, 1);
        return;
    }
    if (isValidIndex(r)) {
        // A pointer pick of another row: the selection first goes back to the current
        // row, then the picked row is activated.
        if (r != currentIndex && screen) screen->selectItemById(currentIndex);
        currentIndex = r;
        activateItem(r);
        return;
    }
    onOtherInput(r);
}

void gaMenuList::activateItem(int32_t i) {
    if (!isValidIndex(i)) return;
    const gaMenuListItem& d = items[static_cast<size_t>(i)];
    // Both kStateNone and kNoTargetState count as having no target.
    if (d.targetStateId == kStateNone || d.targetStateId == kNoTargetState) {
        onConfirmWithoutTarget();
        return;
    }
    // canActivate can refuse before any animation or state change starts.
    if (!canActivate(i)) return;
    leaveItemsForward();
    // Set before leave, so the next menu's enterItems starts its rows from the go-deeper scale.
    menuDirectionForward = 1;
    leave(d.targetStateId, d.fadeKind, 0, d.transitionKind, 1);
}

bool gaMenuList::goBack() {
    menuDirectionForward = 0;
    leaveItemsBack();
    return true;
}

void gaMenuList::restRow(int32_t index) {
    // Both vectors are checked, since rows can be shorter than items when itemsPerPage limits
    // them.
    if (index < 0 || static_cast<size_t>(index) >= rows.size() || !isValidIndex(index)) return;
    gaMenuListRow& row = rows[static_cast<size_t>(index)];
    const gaMenuListItem& d = items[static_cast<size_t>(index)];
    if (row.sprite) row.sprite->setColour(d.spriteColour);
    if (row.text) row.text->setColour(d.textColour);
    for (int32_t k = 0; k < 2; ++k)
        if (row.decorations[k]) {
            row.decorations[k]->setColour(d.decorColour[k]);
            // Scales back to 1 over kHighlightSeconds, undoing the highlight's 1.1.
            row.decorations[k]->scaleTo(elVec2(1.0f, 1.0f), kHighlightSeconds, 0.0f);
        }
}

void gaMenuList::highlightItem(int32_t i) {
    // The previously highlighted row is restored before the new selection is read.
    if (highlightedItem && isValidIndex(highlightedItem->id)) restRow(highlightedIndex);
    highlightedItem = screen ? screen->getSelectedItem() : elSSP<elUIItem>();
    if (!highlightedItem || !isValidIndex(highlightedItem->id) || i < 0 || static_cast<size_t>(i) >= rows.size())
        return;
    gaMenuListRow& row = rows[static_cast<size_t>(i)];
    if (row.sprite) row.sprite->setColour(kHighlightSprite);
    if (row.text) row.text->setColour(kHighlightText);
    for (int32_t k = 0; k < 2; ++k) {
        elUIItem* d = row.decorations[k].get();
        if (!d) continue;
        d->setColour(kWhite);
        const float turn = k == 0 ? 180.0f : -180.0f;
        // The first decoration turns by +180 degrees and the second by -180, each in
        // kHighlightSeconds; updateActive leaves a decoration alone while its rotation velocity is
        // non-zero.
        d->rotationTarget = d->rotation + turn * elUIItem::kDegToRad;
        d->rotationVelocity = turn * elUIItem::kDegToRad / kHighlightSeconds;
        d->scaleTo(elVec2(1.1f, 1.1f), kHighlightSeconds, 0.0f);
    }
}

void gaMenuList::selectRow(int32_t i) {
    elUIItem* sprite = rowSprite(i);
    if (!sprite || !screen) return;
    screen->selectItem(sprite);
    currentIndex = sprite->id;
    highlightItem(currentIndex);
}

void gaMenuList::refreshItemText(int32_t i) {
    if (rows.empty() || !rows.front().sprite || !rows.back().sprite) return;
    // Indices outside the first and last row sprite ids are ignored.
    if (i < rows.front().sprite->id || i > rows.back().sprite->id) return;
    for (gaMenuListRow& row : rows)
        if (row.sprite && row.sprite->id == i) {
            // All children go, labels included, and createItemText rebuilds the text and both
            // labels.
            row.sprite->removeAllChildren();
            createItemText(row, i);
        }
}

void gaMenuList::addItem(const gaMenuListItem& item) {
    items.push_back(item);
    // A row is added only while the page has room, at listOrigin + listStep * k rather than
    // centred as in layoutItems: the fourth row lands three steps from the origin.
    if (static_cast<int32_t>(rows.size()) < settings.itemsPerPage) {
        const float k = static_cast<float>(rows.size());
        createRow(static_cast<int32_t>(items.size()) - 1, settings.listOrigin + settings.listStep * k);
    }
    // Navigation wraps only when every item fits on one page and wrapWhenAllFit is set; the flag
    // is recomputed for all rows on each add.
    const bool wrap = static_cast<int32_t>(items.size()) <= settings.itemsPerPage && settings.wrapWhenAllFit;
    for (gaMenuListRow& row : rows)
        if (row.sprite) {
            if (wrap)
                row.sprite->flags |= elUIItem::kWrapNavigation;
            else
                row.sprite->flags &= static_cast<uint8_t>(~elUIItem::kWrapNavigation);
        }
}

void gaMenuList::clearItems() {
    for (gaMenuListRow& row : rows)
        if (row.sprite && screen) screen->removeItem(row.sprite);
    rows.clear();
    items.clear();
}

void gaMenuList::enterItems() {
    const float d = settings.itemFadeTime;
    // Entering after a forward move starts from the go-deeper scale, entering after a back move
    // from the come-back scale.
    const float from = menuDirectionForward ? kGoDeeperScale : kComeBackScale;
    for (gaMenuListRow& row : rows) {
        if (!row.sprite) continue;
        const int32_t id = row.sprite->id;
        const elVec2 rest = isValidIndex(id) ? items[static_cast<size_t>(id)].selectedScale : elVec2(1.0f, 1.0f);
        // Each sprite jumps to its rest scale times the starting factor and scales back to rest
        // over itemFadeTime.
        row.sprite->setScaleRecursive(rest * from);
        row.sprite->scaleToRecursive(rest, d);
        for (elUIItem* item : {row.sprite.get(), row.text.get()}) {
            if (!item) continue;
            // A zero fade time shows the items at once, fully opaque.
            if (d > 0.0f) {
                item->setAlpha(0.0f);
                item->fadeTo(1.0f, d, 0.0f);
            } else {
                item->setAlpha(1.0f);
            }
        }
    }
}

void gaMenuList::leaveItemsForward() {
    const float d = settings.itemFadeTime;
    // With a zero fade time the rows stay as they are, but the confirm sound still plays.
    if (d != 0.0f)
        for (gaMenuListRow& row : rows) {
            if (!row.sprite) continue;
            const int32_t id = row.sprite->id;
            const elVec2 rest = isValidIndex(id) ? items[static_cast<size_t>(id)].selectedScale : elVec2(1.0f, 1.0f);
            // Leaving forward heads for kComeBackScale, the scale enterItems starts from when this
            // menu is entered again by going back.
            row.sprite->scaleToRecursive(rest * kComeBackScale, d);
            row.sprite->fadeTo(0.0f, d, 0.0f);
            if (row.text) row.text->fadeTo(0.0f, d, 0.0f);
        }
    if (isConfirmSoundEnabled()) playMenuSound("UI/MenuNav/UI_Confirm");
}

void gaMenuList::leaveItemsBack() {
    const float d = settings.itemFadeTime;
    if (d == 0.0f) return;
    for (gaMenuListRow& row : rows) {
        if (!row.sprite) continue;
        const int32_t id = row.sprite->id;
        const elVec2 rest = isValidIndex(id) ? items[static_cast<size_t>(id)].selectedScale : elVec2(1.0f, 1.0f);
        // Leaving back heads for kGoDeeperScale, the scale enterItems starts from on the next
        // forward entry.
        row.sprite->scaleToRecursive(rest * kGoDeeperScale, d);
        row.sprite->fadeTo(0.0f, d, 0.0f);
        if (row.text) row.text->fadeTo(0.0f, d, 0.0f);
    }
}

void gaMenuList::slideTabsOut() {
    slideTitleTabOut();
    slideRightTabOut();
}

void gaMenuList::destroyItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    // The prompts are removed from this screen after the base class has dropped the tabs, the
    // texts and the pop-up.
    elUIScreen* target = screen.get();
    gaMenu::destroyItems(s, background);
    // Swapping with empty vectors releases their storage as well as their elements.
    std::vector<gaMenuListItem>().swap(items);
    std::vector<gaMenuListRow>().swap(rows);
    highlightedItem.reset();
    confirmButton.reset();
    backButton.reset();
    titleItem.reset();
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t k = 0; k < 2; ++k) {
            if (target && backPrompts[p][k]) target->removeItem(backPrompts[p][k]);
            if (target && continuePrompts[p][k]) target->removeItem(continuePrompts[p][k]);
            backPrompts[p][k].reset();
            continuePrompts[p][k].reset();
        }
}

void gaMenuList::exit(int32_t nextId) {
    // The position is saved before the base exit, so the next enter can select the same row.
    rememberedIndex = currentIndex;
    // Returning to the back target forgets the position, so the next entry starts at the first
    // item.
    if (settings.backAllowed && nextId == settings.backTargetId) rememberedIndex = 0;
    gaMenu::exit(nextId);
}
