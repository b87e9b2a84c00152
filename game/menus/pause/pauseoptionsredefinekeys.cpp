/*
 * Lets the player rebind keyboard actions. enter builds one label and key row per action, plus a
 * title, a capture message and select and back prompts, and centres the two columns on the widest
 * row. Each update highlights the selected row and scrolls the window of visible rows to follow
 * it. It then either waits for a key (capture mode) or reacts to the prompts by starting a capture
 * or returning to pause options. A captured key is written to the input manager, and any other row
 * already holding it receives the row's old key. captureRow holds kIdle whenever no key is being
 * asked for.
 */
#include "game/menus/pause/pauseoptionsredefinekeys.h"

#include <algorithm>

#include "engine/input/inputdevicepc.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/input/inputmanager.h"
#include "game/race/racelevel.h"
#include "game/ui/keyprompts.h"

using namespace gaPauseScreen;

namespace {

constexpr int32_t kRowFont = 5;
constexpr float kColumnGap = 40.0f;
// Buffer size passed to getKeyDisplayName, which receives the size alongside the buffer.
constexpr int32_t kKeyNameBytes = 64;
// The generic Shift, Control and Alt codes: the left and right codes bind instead.
bool isGenericModifier(int32_t code) { return code == 16 || code == 17 || code == 18; }

// Falls back to 30 when there is no UI manager or row font.
float rowFontLineHeight() {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(kRowFont) : elSSP<elUIFont>();
    return font ? font->lineHeight : 30.0f;
}

// A missing item counts as zero width.
float itemWidth(const elSSP<elUIItemText>& item) { return item ? item->size.x : 0.0f; }

}  // namespace

gaPauseOptionsRedefineKeys::gaPauseOptionsRedefineKeys() : gaState(kStateRedefineKeys, kInLevel) {}

gaPauseOptionsRedefineKeys::~gaPauseOptionsRedefineKeys() { release(); }

gaInputManager* gaPauseOptionsRedefineKeys::inputManager() { return gaLevelInputManager; }

// Rows without a key item are skipped.
void gaPauseOptionsRedefineKeys::setKeyText(ActionRow& row, int32_t code) {
    if (!row.key) return;
    char name[kKeyNameBytes];
    getKeyDisplayName(code, name, sizeof name);
    row.key->setText(name);
}

void gaPauseOptionsRedefineKeys::enter(int32_t) {
    release();
    elSSP<gaView> view = mainView();
    screen = new elUIScreen(view ? view->engineView() : nullptr, kScreenLayer, nullptr);
    const elVec2 size = getUIScreenSize();
    const float W = size.x, H = size.y;

    title = elUIItemText::create(text("RedefineKeysTitle"), 0.5f * W, 90.0f, kRowFont, kTextAlignCentre,
                                 kTextVAlignTop, 0.95f * W, -1.0f);
    screen->addItem(elSSP<elUIItem>(title.get()));
    title->setVisible(true);
    // Occupies the title's spot and starts hidden; beginCapture and endCapture swap the two.
    captureMessage = elUIItemText::create(text("RedefineKeysNewKeyMsg"), 0.5f * W, 90.0f, kRowFont, kTextAlignCentre,
                                          kTextVAlignTop, 0.95f * W, -1.0f);
    screen->addItem(elSSP<elUIItem>(captureMessage.get()));
    captureMessage->setVisible(false);

    gaInputManager* input = inputManager();
    float widest = 0.0f, widestLabel = 0.0f;
    for (int32_t i = 0; i < kRows; ++i) {
        ActionRow& row = rows[i];
        row.label = elUIItemText::create(text(gaInputManager::kKeyLabels[i]), 0.0f, 0.0f, kRowFont, kTextAlignRight,
                                         kTextVAlignTop, kWrapWidth, -1.0f);
        // Label ids equal row indices, so update reads the selected id directly as a row number.
        row.label->id = i;
        // A text item is made for no player; the rows must be reachable by every pad.
        row.label->playerMask = 0xFFFFFFFFu;
        row.label->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        // Each row starts from the key the input manager holds for that action, or 0 when there is
        // no manager.
        row.code = input ? input->controlKey(i) : 0;
        row.key = elUIItemText::create("", 0.0f, 0.0f, kRowFont, kTextAlignLeft, kTextVAlignTop, kWrapWidth, -1.0f);
        // The key column cannot take focus, so selection only moves through the labels.
        row.key->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
        setKeyText(row, row.code);
        screen->addItem(elSSP<elUIItem>(row.label.get()));
        screen->addItem(elSSP<elUIItem>(row.key.get()));
        // Remembers the widest label-plus-key row and its label width for the centring below.
        const float width = itemWidth(row.label) + itemWidth(row.key) + kColumnGap;
        if (width > widest) {
            widest = width;
            widestLabel = itemWidth(row.label);
        }
    }

    const float promptY = 0.5f * H + 0.75f * 0.5f * H;
    selectPrompt = makePrompt(*screen, true, "selectButtonText", 0.5f * W + 0.85f * 0.5f * W, promptY, kPromptTextGap);
    backPrompt = makePrompt(*screen, false, "BackButtonText", 0.5f * W - 0.85f * 0.5f * W, promptY, kPromptTextGap);
    // The prompts also answer the confirm and back buttons.
    selectPrompt.text->buttonMask = kConfirmMask;
    backPrompt.text->buttonMask = kBackMask;

    // Labels are right-aligned at labelRight and keys start one gap after it; with W = 1280,
    // widest = 500 and widestLabel = 300, labelRight = 390 + 300 = 690 and keys start at 730.
    const float labelRight = 0.5f * (W - widest) + widestLabel;
    for (ActionRow& row : rows) {
        row.label->setPosition(elVec2(labelRight, row.label->position.y));
        row.key->setPosition(elVec2(labelRight + kColumnGap, row.key->position.y));
    }
    firstVisibleRow = 0;
    layoutRows();
    screen->selectItemById(0);
    captureRow = kIdle;
    backCooldown = 0.0f;
}

void gaPauseOptionsRedefineKeys::layoutRows() {
    const float rowHeight = rowFontLineHeight();
    const float H = getUIScreenSize().y;
    // The visible block is centred vertically: (H - kVisibleRows * rowHeight) / 2.
    float y = 0.5f * (H - kVisibleRows * rowHeight);
    // The title (and the message that stands in for it while a key is asked
    // for) half a row clear above the first row.
    for (elUIItemText* heading : {title.get(), captureMessage.get()})
        if (heading) heading->setPosition(elVec2(heading->position.x, y - 1.5f * rowHeight));
    for (int32_t i = 0; i < kRows; ++i) {
        ActionRow& row = rows[i];
        if (!row.label || !row.key) continue;
        row.label->setPosition(elVec2(row.label->position.x, y));
        row.key->setPosition(elVec2(row.key->position.x, y));
        const bool shown = i >= firstVisibleRow && i < firstVisibleRow + kVisibleRows;
        row.label->setVisible(shown);
        row.key->setVisible(shown);
        // Only shown rows advance y, so the first visible row always lands at the top of the
        // block.
        if (shown) y += rowHeight;
    }
}

void gaPauseOptionsRedefineKeys::update() {
    if (!screen) return;
    activatedItemId = screen->update(stepTimeUnscaled);
    const int32_t selected = screen->getSelectedItemId();
    // Ids that are not rows, such as the prompts, give -1, so no row is highlighted.
    selectedRow = selected >= 0 && selected < kRows ? selected : -1;
    for (int32_t i = 0; i < kRows; ++i) {
        const elColour& c = i == selectedRow ? kHighlightColour : kNormalColour;
        if (rows[i].label) rows[i].label->setColour(c);
        if (rows[i].key) rows[i].key->setColour(c);
    }
    if (selectedRow >= 0) {
        // Keeps the selected row five rows below the window's top where possible; selecting row 2
        // gives first = 0, and row 8 gives 3 unless that exceeds kRows - kVisibleRows.
        const int32_t first = std::clamp(selectedRow - 5, 0, kRows - kVisibleRows);
        if (first != firstVisibleRow) {
            firstVisibleRow = first;
            layoutRows();
        }
    }
    // max pins the timer to exactly 0 once it runs out, which the back check below compares
    // against.
    backCooldown = std::max(0.0f, backCooldown - stepTimeScaled);

    // During capture, prompt activations are ignored and captureKey handles the input.
    if (captureRow != kIdle) {
        captureKey();
        return;
    }
    if (activatedItemId == kSelectPromptId && selectedRow >= 0) {
        beginCapture();
    } else if (activatedItemId == kBackPromptId && backCooldown == 0.0f) {
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(kStatePauseOptions);
    }
}

// Shows an underscore in the row's key column until captureKey, called from the next update
// onward, takes a key or a cancel.
void gaPauseOptionsRedefineKeys::beginCapture() {
    if (title) title->setVisible(false);
    if (captureMessage) captureMessage->setVisible(true);
    captureRow = selectedRow;
    if (rows[captureRow].key) rows[captureRow].key->setText("_");
}

void gaPauseOptionsRedefineKeys::captureKey() {
    if (captureRow < 0 || captureRow >= kRows) {
        captureRow = kIdle;
        return;
    }
    // A back press cancels the capture and keeps the row's old key.
    const bool back = pressed(kBackMask);
    int32_t newCode = -1;
    if (elInputDevicePC* keys = player0Keys()) {
        // The lowest newly pressed code wins; pad buttons are never scanned.
        for (int32_t code = 0; code <= kLastCode && newCode < 0; ++code)
            if (!isGenericModifier(code) && keys->wasPressed(code)) newCode = code;
    }
    // With nothing pressed yet, the capture stays open for the next update.
    if (newCode < 0 && !back) return;

    ActionRow& row = rows[captureRow];
    if (!back) {
        const int32_t oldCode = row.code;
        // Swapping runs before this row is rebound, so it finds the other row holding newCode; if
        // this row already holds it, nothing moves.
        swapConflict(captureRow, newCode, oldCode);
        if (gaInputManager* input = inputManager()) input->setControlOption(captureRow, newCode);
        row.code = newCode;
        if (captureRow == gaInputManager::keyMenuBack) backCooldown = kBackCooldownSeconds;
    }
    endCapture();
}

// Gives oldCode to the first row bound to newCode; for example, if row 2 takes a code held by row
// 4, row 4 receives row 2's previous code.
void gaPauseOptionsRedefineKeys::swapConflict(int32_t row, int32_t newCode, int32_t oldCode) {
    gaInputManager* input = inputManager();
    if (!input) return;
    // Kept as is: only the first row holding the key takes the old one, so two rows
    // that share a key (back and pause share Escape) are not both moved.
    for (int32_t i = 0; i < kRows; ++i) {
        if (input->controlKey(i) != newCode) continue;
        if (i == row) return;
        input->setControlOption(i, oldCode);
        rows[i].code = oldCode;
        setKeyText(rows[i], oldCode);
        return;
    }
}

void gaPauseOptionsRedefineKeys::endCapture() {
    // Redraws from row.code, which restores the old name after a cancel or shows the new one after
    // a bind.
    if (captureRow >= 0 && captureRow < kRows) setKeyText(rows[captureRow], rows[captureRow].code);
    if (title) title->setVisible(true);
    if (captureMessage) captureMessage->setVisible(false);
    captureRow = kIdle;
}

void gaPauseOptionsRedefineKeys::exit(int32_t) { release(); }

// Removes every item from the screen before dropping its pointer, detaches the view, and resets
// captureRow so no capture stays open.
void gaPauseOptionsRedefineKeys::release() {
    elUIScreen* s = screen.get();
    for (ActionRow& row : rows) {
        if (s && row.label) s->removeItem(elSSP<elUIItem>(row.label.get()));
        if (s && row.key) s->removeItem(elSSP<elUIItem>(row.key.get()));
        row.label.reset();
        row.key.reset();
    }
    releasePrompt(s, selectPrompt);
    releasePrompt(s, backPrompt);
    if (s && title) s->removeItem(elSSP<elUIItem>(title.get()));
    if (s && captureMessage) s->removeItem(elSSP<elUIItem>(captureMessage.get()));
    title.reset();
    captureMessage.reset();
    if (s) s->detachView();
    screen.reset();
    captureRow = kIdle;
}
