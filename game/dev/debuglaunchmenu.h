// gaDebugLaunchMenu (state 8): every event of the career on plain text pages;
// the developer moves through the list and starts the chosen event at once with
// the vehicle the career names for it, skipping the hub and every selection
// screen. Back returns to the hub when the menu was entered from it, else into
// the event that was current. No trigger requests it: the start switch
// PELMAR_START_STATE does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/input/inputdevice.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/base/event/eventinfo.h"
#include "game/base/state.h"
#include "game/base/statemanager.h"

class elViewport;
class elVisual2d;

class gaDebugLaunchMenu : public gaState {
public:
    static constexpr int32_t kId = kStateDebugLaunch;
    static constexpr uint32_t kEntriesPerPage = 15;
    // Engine button bits and the pad's raw shoulder buttons.
    static constexpr unsigned kAction = elButtonA, kBack = elButtonB, kStart = elButtonStart, kUp = elButtonUp,
                              kDown = elButtonDown;
    static constexpr unsigned kLeftShoulder = 0x100, kRightShoulder = 0x200;
    // Screen results of the prompts and page keys.
    static constexpr int32_t kResultConfirm = 200, kResultBack = 201, kResultPageUp = 202, kResultPageDown = 203;
    static constexpr const char* kConfirmSound = "UI/MenuNav/UI_Confirm";
    static constexpr const char* kCycleSound = "UI/MenuNav/UI_Cycle";
    // The screen's layer, the fonts and the text width of the page.
    static constexpr int16_t kScreenLayer = 100;
    static constexpr int32_t kTitleFont = 8, kEntryFont = 9;
    static constexpr float kTextWidth = 608.0f;

    gaDebugLaunchMenu();
    ~gaDebugLaunchMenu() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaDebugLaunchMenu"; }

    void showPage(int32_t page);
    void updateHighlight();
    void launchSelectedEvent();
    void launchEvent(const std::string& vehicle, const std::string& eventName);
    void launchHub();
    void goBack();
    // The controls of one update with the screen's result (-1: none).
    void handleControls(int32_t screenResult);

    int32_t selectedIndex = 0;
    int32_t page = 0;
    elSSP<elUIScreen> screen;
    elSSP<elViewport> view;
    float screenWidth = 0.0f, screenHeight = 0.0f;
    float listTop = 0.0f, listBottom = 0.0f, lineSpacing = 0.0f, cursorOffsetX = 0.0f;
    elSSP<elVisual2d> background;
    elSSP<elVisual2d> cursorSprite;
    elSSP<elVisual2d> backPrompt;
    elSSP<elUIItemText> title;
    std::vector<elSSP<elUIItemText>> entryItems;
    std::vector<gaEventInfo> events;
    uint32_t entryCount = 0;
    uint32_t entriesPerPage = kEntriesPerPage;
    int32_t highlightedIndex = 0;
    gaState* returnState = nullptr;
    gaEventInfo returnEvent;
    // The sounds played, by name, for tests.
    std::vector<std::string> soundsPlayed;

private:
    void playSound(const char* name);
};
