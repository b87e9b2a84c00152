// The event select's input: pages and events, the detail view, starting the
// chosen event, the two extra prompts and the pending state change.
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiomanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"
#include "game/base/steptime.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/save/savegame.h"
#include "game/ui/keyprompts.h"
#include "game/ui/uispritetable.h"
#include "game/ui/visualcontroller.h"

namespace {

// Falls back to a single space when there is no string manager.
const char* navText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// Only device 0 is read.
elInputDevice* playerDevice() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

// The controller's target groups of the detail view.
constexpr uint32_t kPageItems = 1;
constexpr uint32_t kBriefingItems = 2;

}  // namespace

void gaEnvironmentSelect::pollInput() {
    // All flags are cleared every poll, so a press counts only in the frame it was read.
    confirm = back = up = down = leaderboardPressed = hotSeatPressed = left = right = 0;
    gaUISpriteTable* table = gaUISpriteTable::instance();
    const int32_t swipe = table ? table->getSwipeDirection() : gaUISpriteTable::kNoSwipe;
    elInputDevice* device = playerDevice();
    const elVec2 stick = device ? device->getStick(0) : elVec2(0.0f, 0.0f);
    auto held = [device](uint32_t mask) { return device && device->isDown(mask); };
    auto pressed = [device](uint32_t mask) { return device && device->wasPressed(mask); };
    // Each direction is set by the stick beyond the threshold, a held button, or the matching
    // swipe.
    up = stick.y >= kStickThreshold || held(kButtonUp) || swipe == 4;
    down = stick.y <= -kStickThreshold || held(kButtonDown) || swipe == 0;
    left = stick.x <= -kStickThreshold || held(kButtonLeft) || swipe == 2;
    right = stick.x >= kStickThreshold || held(kButtonRight) || swipe == 6;
    confirm = pressed(kButtonConfirm) || isPromptPressed(kConfirmId);
    back = pressed(kButtonBack) || isPromptPressed(kBackId);
    leaderboardPressed = pressed(kButtonLeaderboard) || isPromptPressed(kLeaderboardId);
    hotSeatPressed = pressed(kButtonHotSeat) || isPromptPressed(kHotSeatId);
    // A pending alternate prompt result wins over the normal one; an id of kEventButtonId + 2
    // gives button 2, and ids outside the event-button range give -1.
    const int32_t id = altPromptResult != -1 ? altPromptResult : promptResult;
    clickedButton = id >= kEventButtonId && id < kEventButtonId + kEventsPerPage ? id - kEventButtonId : -1;
}

int32_t gaEnvironmentSelect::handleInput() {
    pollInput();
    // The repeat timer counts down in unscaled step time, so slowed game time does not slow menu
    // repeat.
    if (repeatTimer > 0.0f) repeatTimer -= stepTimeUnscaled;
    switch (mode) {
    case Browse: handleBrowseInput(); break;
    case Detail: handleDetailInput(); break;
    case Leaderboard: handleLeaderboardInput(); break;
    case HotSeatSetup: break;
    }
    // Always returns 0.
    return 0;
}

void gaEnvironmentSelect::handleBrowseInput() {
    gaAudioManager* audio = gaAudioManager::instance();
    if (repeatTimer <= 0.0f && (right || left)) {
        repeatTimer = kRepeatSeconds;
        if (audio) audio->playSound(elAudioName("UI/MenuNav/UI_CycleNav"));
        // Changing page wraps the page number and returns to the first event, then rebuilds the
        // buttons, info and stage header.
        page = wrapPage(page + (right ? 1 : -1));
        eventIndex = 0;
        refreshEventButtons();
        refreshEventInfo();
        refreshStageHeader();
    } else if (repeatTimer <= 0.0f && (up || down)) {
        repeatTimer = kRepeatSeconds;
        // Can step past either end; update wraps eventIndex into the page's event count.
        eventIndex += up ? -1 : 1;
        if (audio) audio->playMenuCycleSound();
    } else if (clickedButton != -1) {
        repeatTimer = kRepeatSeconds;
        eventIndex = clickedButton;
        if (audio) audio->playMenuCycleSound();
    }
    // Opening the detail view needs an in-range, unlocked button and an existing event.
    if (confirm && eventIndex >= 0 && static_cast<size_t>(eventIndex) < eventButtons.size() &&
        !eventButtons[static_cast<size_t>(eventIndex)].locked && eventAt(page, eventIndex)) {
        mode = Detail;
        showEventDetail();
    }
}

void gaEnvironmentSelect::showEventDetail() {
    // Briefing texts and the scroll background become visible at alpha 0 so the controller's fades
    // can bring them in.
    for (elUIItemText* item : {briefingLabel.get(), briefingText.get()})
        if (item) {
            item->setAlpha(0.0f);
            item->setVisible(true);
        }
    if (scrollBackground) {
        scrollBackground->setAlpha(0.0f);
        scrollBackground->shown = 1;
        scrollBackground->setVisible(true);
    }
    if (controller) {
        // Queues opposite fades on the page items and the briefing items.
        controller->addFade(kPageItems, 1.0f, 0.0f, 0.0f);
        controller->addFade(kBriefingItems, 0.0f, 1.0f, 0.0f);
    }
    setPromptVisible(kPromptLeaderboard, true);
    setPromptVisible(kPromptHotSeat, true);
    if (statusLabel) statusLabel->setVisible(true);
    if (bestValue) bestValue->setVisible(true);
}

void gaEnvironmentSelect::handleDetailInput() {
    // An out-of-range index counts as locked, so confirm cannot start an event.
    const bool locked = eventIndex < 0 || static_cast<size_t>(eventIndex) >= eventButtons.size() ||
                        eventButtons[static_cast<size_t>(eventIndex)].locked;
    if (confirm && !locked) {
        startEvent(page, eventIndex);
    } else if (back) {
        // Going back needs a camera; without one the detail view stays open.
        if (!camera) return;
        mode = Browse;
        if (controller) {
            controller->addFade(kPageItems, 0.0f, 1.0f, 0.0f);
            controller->addFade(kBriefingItems, 1.0f, 0.0f, 0.0f);
        }
        setPromptVisible(kPromptLeaderboard, false);
        setPromptVisible(kPromptHotSeat, false);
    } else if (leaderboardPressed) {
        // Opens only while the prompt is shown and the event has a leaderboard id.
        if (leaderboardPromptShown && isLeaderboardAvailable()) openLeaderboard();
    } else if (hotSeatPressed && hotSeatPromptShown) {
        mode = HotSeatSetup;
        openHotSeatSetup();
        setAllPromptsVisible(false);
    }
}

void gaEnvironmentSelect::startEvent(int32_t p, int32_t e) {
    const gaEventInfo* event = eventAt(p, e);
    if (!event) return;
    lastStartedPage = p;
    lastStartedEvent = e;
    // Uses profile 0 and makes it active; settings are marked dirty only when inUse actually
    // changes.
    if (gaSaveGame* save = gaSaveGame::instance()) {
        save->currentProfile = 0;
        save->profileActive = 1;
        if (save->settings.inUse != 1) {
            save->settings.inUse = 1;
            save->settings.dirty = 1;
        }
    }
    gaPlayerList* players = gaPlayerList::instance();
    // Makes the first player visible if the list has one.
    if (players && !players->allPlayers.empty() && players->allPlayers[0]) players->allPlayers[0]->setVisible(true);
    if (gaProgression* progression = gaProgression::instance()) progression->selectEvent(event->eventName, true, true);
}

void gaEnvironmentSelect::update() {
    ga3DMenu::update();
    // A pending state change takes the whole frame; the rest of the update is skipped.
    if (runPendingChange()) return;
    gaCameraSet* cameras = gaCameraSet::instance();
    // Disables the first camera controller's button every frame while this menu updates.
    if (gaCameraController* c = cameras ? cameras->controllers[0] : nullptr) c->buttonEnabled = false;
    if (controller) controller->update();
    updateState();
    if (page != shownPage || clickedButton != -1) {
        if (header.title) header.title->setText(stageNames[wrapPage(page)]);
        shownPage = page;
    }
    // Wraps the event index into the page; with 5 events, 5 becomes 0 and -1 becomes 4.
    const int32_t n = eventCount(page);
    if (eventIndex >= n) eventIndex = 0;
    if (eventIndex < 0) eventIndex = n - 1;
    // Event info is refreshed when the index changes or a button was clicked, even if the same
    // one.
    if ((eventIndex >= 0 && eventIndex != previousEventIndex && !eventButtons.empty()) || clickedButton != -1) {
        refreshEventInfo();
        previousEventIndex = eventIndex;
    }
}

void gaEnvironmentSelect::setPromptVisible(int32_t prompt, bool on) {
    switch (prompt) {
    case kPromptConfirm: setConfirmPromptVisible(on); break;
    case kPromptBack: setBackPromptVisible(on); break;
    case kPromptLeaderboard: {
        refreshOnlineState();
        const gaEventInfo* event = eventAt(page, eventIndex);
        // The leaderboard prompt shows when requested and either no event is selected or the event
        // has a leaderboard id other than -1.
        const bool shown = on && (!event || gaOnline::getLeaderboardId(event->eventName.c_str()) != -1);
        leaderboardPromptShown = shown ? 1 : 0;
        if (leaderboardPrompt.text) leaderboardPrompt.text->setVisible(shown);
        if (leaderboardPrompt.icon) leaderboardPrompt.icon->setVisible(shown);
        break;
    }
    case kPromptHotSeat: {
        const gaEventInfo* event = eventAt(page, eventIndex);
        // The hot-seat prompt is hidden for events of kSpecialGame.
        const bool shown = on && (!event || event->game != kSpecialGame);
        hotSeatPromptShown = shown ? 1 : 0;
        if (hotSeatPrompt.text) hotSeatPrompt.text->setVisible(shown);
        if (hotSeatPrompt.icon) hotSeatPrompt.icon->setVisible(shown);
        break;
    }
    default: break;
    }
}

void gaEnvironmentSelect::setAllPromptsVisible(bool on) {
    // Relies on the prompt ids running in order from kPromptConfirm to kPromptHotSeat.
    for (int32_t prompt = kPromptConfirm; prompt <= kPromptHotSeat; ++prompt) setPromptVisible(prompt, on);
}

void gaEnvironmentSelect::createPrompts() {
    ga3DMenu::createPrompts();
    const elVec2 size = getUIScreenSize();
    const float w = size.x, h = size.y;
    // Places the prompts at 92.5% of the screen height; for example a height of 720 gives 666.
    const float y = h * 0.5f + 0.85f * h * 0.5f;
    const bool keyboard = isKeyboardPromptMode();
    elUIScreen* target = promptTarget();
    elUIManager* ui = elUIManager::instance();
    struct Extra {
        ExtraPrompt* prompt;
        const char* sheet;
        int32_t id;
        float iconX;
        float textX;
        const char* key;
        uint32_t action;
        int32_t align;
    } extras[2] = {
        {&leaderboardPrompt, "erase_button", kLeaderboardId, w / 4.0f, w / 4.0f + 0.05f * w / 2.0f, "leaderboardTitle",
         kButtonLeaderboard, kTextAlignLeft},
        {&hotSeatPrompt, "fourth_button", kHotSeatId, 3.0f * w / 4.0f, 3.0f * w / 4.0f - 0.05f * w / 2.0f,
         "HotSeatTitle", kButtonHotSeat, kTextAlignRight},
    };
    // The leaderboard prompt sits at a quarter of the width with left-aligned text just to its
    // right; the hot-seat prompt mirrors it at three quarters with right-aligned text to its left.
    for (Extra& e : extras) {
        // Icons are made only outside keyboard mode and when the UI manager exists; keyboard mode
        // puts the key name into the text instead.
        if (!keyboard && ui) {
            static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            e.prompt->spriteDef.setFromCorners("fe/common/buttons/xbox_buttons", e.sheet, kPromptSize, kPromptSize,
                                               kWhole, kWhole, kWhole, kWhole);
            e.prompt->icon = ui->createSpriteFromEntry(elVec2(e.iconX, y), &e.prompt->spriteDef, 4, e.id);
            if (e.prompt->icon) {
                e.prompt->icon->layer = 20;
                e.prompt->icon->setVisible(false);
                if (target) target->addItem(e.prompt->icon);
            }
        }
        const char* label = navText(e.key);
        e.prompt->text = elUIItemText::create(keyboard ? formatKeyPrompt(label, e.action) : label, e.textX, y,
                                              kPromptFont, e.align, kTextVAlignMiddle, kPromptTextWidth, -1.0f);
        if (e.prompt->text) {
            e.prompt->text->id = e.id;
            e.prompt->text->layer = 20;
            e.prompt->text->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
            e.prompt->text->setVisible(false);
            if (target) target->addItem(e.prompt->text);
        }
    }
    // Records the hot-seat icon and text positions as laid out above.
    hotSeatPromptPositions[0] = elVec2(3.0f * w / 4.0f, y);
    hotSeatPromptPositions[1] = elVec2(3.0f * w / 4.0f - 0.05f * w / 2.0f, y);
}

void gaEnvironmentSelect::setPromptTexts(const char* confirmKey, const char* backKey) {
    ga3DMenu::setPromptTexts(confirmKey, backKey);
    // Only keyboard mode rewrites these labels, since only there they embed the key name.
    if (!isKeyboardPromptMode()) return;
    if (leaderboardPrompt.text)
        leaderboardPrompt.text->setText(formatKeyPrompt(navText("leaderboardTitle"), kButtonLeaderboard));
    if (hotSeatPrompt.text) hotSeatPrompt.text->setText(formatKeyPrompt(navText("HotSeatTitle"), kButtonHotSeat));
}

void gaEnvironmentSelect::releasePrompts() {
    elUIScreen* target = promptTarget();
    // Each item is taken off the prompt screen before its reference is dropped, then the base
    // prompts are released.
    for (ExtraPrompt* prompt : {&leaderboardPrompt, &hotSeatPrompt}) {
        if (target && prompt->text) target->removeItem(prompt->text);
        if (target && prompt->icon) target->removeItem(prompt->icon);
        prompt->text.reset();
        prompt->icon.reset();
    }
    ga3DMenu::releasePrompts();
}
