// The results screen's prompts: the pass/fail caption and its shadow, the retry
// and exit prompts under the sheet (items 200 and 201 of the prompt screen), and
// the snapshot prompts on the prompt line, each label with its drop shadow and
// its pad button (or, in keyboard-prompt mode, the bound key in the label).
#include <string>

#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/results/results.h"
#include "game/results/resultshost.h"
#include "game/results/resultsshared.h"
#include "game/results/resultvalues.h"

namespace {

// The middle of a prompt's line in the prompts' font, below the label's place
// (its letters stand from 4 to 30 below it): a pad button centred there stands
// on the line as the retry and exit buttons do.
constexpr float kPromptLineMiddle = 16.0f;

// A label and its drop shadow share the sheet's order, and the shadow, made
// after the label, would be drawn over it: the label goes one order above, so
// the shadow lies under it (and under nothing else of the sheet).
void drawOverItsShadow(gaResultsSheetItem& label) {
    if (label.textItem && label.textItem->glyphGroup) label.textItem->glyphGroup->renderOrder += 1;
}

}  // namespace

void gaResults::createPassFailTexts() {
    const char* key = failed ? "GoalFailed" : "GoalPassed";
    gaResultsSheetItem& caption = addSheetText("PassFailText", "PassFailSlamText", key, kFontLarge, 0);
    caption.setColour(failed ? kFailColour : kPassColour);
    drawOverItsShadow(caption);
    gaResultsSheetItem& shadow = addSheetText("PassFailTextShadow", "PassFailSlamText", key, kFontLarge, 0);
    shadow.setColour(kShadowColour);
    // The shadow falls 2 right and 2 down, as the prompts' do.
    shadow.x += 2.0f;
    shadow.y += 2.0f;
    // The snapshot prompts stand on the prompt line where the layout places their
    // pad buttons, each label ending there (its icon goes left of it).
    gaResultsHost& host = gaResultsHost::current();
    const auto promptLabel = [&](const char* name, const char* key, const char* element) {
        float x = 0.0f, y = 0.0f;
        host.elementPosition(element, x, y);
        gaResultsSheetItem& label = addSheetText(name, nullptr, key, kPromptFont, -1);
        label.setColour(kPassColour);
        drawOverItsShadow(label);
        placeItem(label, 0.0f, x, y);
        gaResultsSheetItem& shadow = addSheetText(std::string(name) + "Shadow", nullptr, key, kPromptFont, -1);
        shadow.setColour(kShadowColour);
        placeItem(shadow, 0.0f, x + 2.0f, y + 2.0f);
        for (gaResultsSheetItem* text : {&label, &shadow}) {
            text->textItem->hAlign = kTextAlignRight;
            text->textItem->setText(text->text.c_str());
        }
    };
    promptLabel("ViewToggleLabel", "viewSnapshotsLabel", "erase_button");
    promptLabel("SkipSnapshotLabel", "skipSnapshotLabel", "fourth_button");
    if (host.isKeyboardPromptMode()) {
        sheet.find("SkipSnapshotLabel")->text = host.formatKeyPrompt("skipSnapshotLabel", kSkipButton);
        sheet.find("SkipSnapshotLabelShadow")->text = sheet.find("SkipSnapshotLabel")->text;
    }
}

void gaResults::createButtonPrompts() {
    gaResultsHost& host = gaResultsHost::current();
    float w = 0.0f, h = 0.0f;
    host.uiScreenSize(w, h);
    const float y = 0.86f * h + 3.0f;
    const bool keyboard = host.isKeyboardPromptMode();
    // Each label reads towards the middle of the screen from its place and its
    // icon stands on the outer side, where a key-named label moves instead: the
    // retry label ends at its x, the exit label starts at its x.
    const auto prompt = [&](const char* name, const char* key, const char* icon, uint32_t button, float x,
                            float keyboardShift, int32_t itemId) {
        const bool endsAtX = keyboardShift > 0.0f;
        gaResultsSheetItem& label = addSheetText(name, nullptr, key, kPromptFont, -1);
        label.itemId = itemId;
        label.setColour(kPassColour);
        drawOverItsShadow(label);
        if (keyboard) label.text = host.formatKeyPrompt(key, button);
        placeItem(label, 0.0f, x + (keyboard ? keyboardShift : 0.0f), y);
        gaResultsSheetItem& shadow = addSheetText(std::string(name) + "Shadow", nullptr, key, kPromptFont, -1);
        shadow.text = label.text;
        shadow.setColour(kShadowColour);
        placeItem(shadow, 0.0f, label.x + 2.0f, label.y + 2.0f);
        if (endsAtX)
            for (gaResultsSheetItem* text : {&label, &shadow})
                if (text->textItem) {
                    text->textItem->hAlign = kTextAlignRight;
                    text->textItem->setText(text->text.c_str());
                }
        gaResultsSheetItem& sprite = addSheetSprite(std::string(name) + "Icon", icon, -1, kButtons);
        sprite.frame = icon;
        placeItem(sprite, 0.0f, x + keyboardShift, y);
        // With keys there is no pad icon.
        if (keyboard) sprite.setAlpha(0.0f);
    };
    if (!resultsHotSeat()) prompt("RetryButton", "RetryButton", "confirm_button", kRetryButton, 0.86f * w, kIconGap, kRetryItem);
    prompt("exitText", "exitText", "back_button", kExitButton, 0.14f * w, -kIconGap, kExitItem);
    // The screen on view 0 (the UI view without a game); its items 200 and 201
    // stand over the two prompts, the label and its icon.
    elViewport* view = nullptr;
    if (gaGame* game = gaGame::instance())
        if (elSSP<gaView> first = game->getView(0)) view = first->engineView();
    if (!view)
        if (elUIManager* ui = elUIManager::instance()) view = ui->getUIView();
    screen = new elUIScreen(view, kScreenPriority);
    for (const char* name : {"RetryButton", "exitText"}) {
        const gaResultsSheetItem* label = sheet.find(name);
        if (!label) continue;
        const float width = host.measureText(label->text.c_str(), kPromptFont) + kIconGap + 20.0f;
        // The box covers the label and the icon on its outer side.
        const bool retry = label->itemId == kRetryItem;
        const float left = retry ? label->x - width + kIconGap : label->x - kIconGap - 20.0f;
        elSSP<elUIItem> target(new elUIItem(label->itemId, kUIItemPlain, left, label->y - 6.0f, width + 20.0f, 36.0f));
        target->flags &= uint8_t(~elUIItem::kFocusable);
        target->buttonMask = retry ? kRetryButton : kExitButton;
        target->confirmSound = menuSound(retry ? kConfirmSound : kBackSound);
        screen->addItem(target);
    }
    gaResultsSheetItem& toggleIcon = addSheetSprite("ViewToggleIcon", "erase_button", -1, kButtons);
    toggleIcon.frame = "erase_button";
    updateViewToggleLabel();
    gaResultsSheetItem& skipIcon = addSheetSprite("SkipSnapshotIcon", "fourth_button", -1, kButtons);
    skipIcon.frame = "fourth_button";
    // With keys the labels name them; a pad button beside them would name a button
    // the player has not got.
    if (keyboard)
        for (gaResultsSheetItem* icon : {&toggleIcon, &skipIcon}) icon->setAlpha(0.0f);
    if (const gaResultsSheetItem* skipLabel = sheet.find("SkipSnapshotLabel")) placeLeftOf(skipIcon, *skipLabel);
}

void gaResults::createSnapshotPrompts() { showSheet(); }

std::string gaResults::filterPromptText() {
    gaResultsHost& host = gaResultsHost::current();
    if (!host.isKeyboardPromptMode()) return panel.filterLabel.text;
    // The filter turns with left and right: with keys, the label names both.
    return panel.filterLabel.text + " " + host.keyName(kLeftButton) + " " + host.keyName(kRightButton);
}

void gaResults::updateViewToggleLabel() {
    gaResultsHost& host = gaResultsHost::current();
    const char* key = snapshotView ? "viewResultsLabel" : "viewSnapshotsLabel";
    gaResultsSheetItem* label = sheet.find("ViewToggleLabel");
    if (!label) return;
    label->key = key;
    label->text = host.isKeyboardPromptMode() ? host.formatKeyPrompt(key, kToggleButton) : resultsText(key);
    if (gaResultsSheetItem* shadow = sheet.find("ViewToggleLabelShadow")) {
        shadow->key = key;
        shadow->text = label->text;
    }
    // The icon stands left of the label, by the label's width plus 10.
    if (gaResultsSheetItem* icon = sheet.find("ViewToggleIcon")) placeLeftOf(*icon, *label);
}

void gaResults::placeLeftOf(gaResultsSheetItem& icon, const gaResultsSheetItem& label) {
    // The label ends at its x; the icon's right edge, half way down the line,
    // stands its width plus 10 left of that.
    const float width = gaResultsHost::current().measureText(label.text.c_str(), kPromptFont);
    if (icon.visual) icon.visual->anchor = 5;
    placeItem(icon, 0.0f, label.x - (width + 10.0f), label.y + kPromptLineMiddle);
}

void gaResults::showTogglePrompt(bool on) {
    togglePromptShown = on;
    for (const char* name : {"ViewToggleLabel", "ViewToggleLabelShadow", "ViewToggleIcon"}) sheet.show(name, on);
}

void gaResults::showSkipPrompt(bool on) {
    skipPromptShown = on;
    for (const char* name : {"SkipSnapshotLabel", "SkipSnapshotLabelShadow", "SkipSnapshotIcon"})
        sheet.show(name, on);
}
