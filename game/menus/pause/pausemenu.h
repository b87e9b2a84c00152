// The pause menu (state 20), shown over a paused race or the paused hub: it
// darkens every local player's view and offers a main list in the driver colour
// with two sub-pages opening beside it, travel (hub only) and options. Retry and
// quit ask through the confirm pop-up; the answer is carried out when the pop-up
// returns here. Its entries' actions live in their own file.
#pragma once
#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "game/base/state.h"
#include "game/menus/pause/pausescreen.h"
#include "game/ui/visualcontroller.h"

class elUIScreen;
class elUIItem;
class elUIItemText;
class elVisual2d;

class gaPauseMenu : public gaState {
public:
    enum Page : int32_t { kMainPage = 0, kTravelPage = 1, kOptionsPage = 2 };
    enum Action : int32_t { kNoAction = -1, kQuitAction = 4, kRetryAction = 5 };
    // The menu entries, one record each.
    enum Entry : int32_t {
        kMenus, kResume, kRetry, kEnvironmentSelect, kDriverSelect, kCareerDepartment, kArchives,
        kOptions, kControls, kDisplay, kAudio, kQuit, kEntryCount
    };
    // Hub zone types the travel entries lead to.
    enum Zone : int32_t { kZoneEvents = 0, kZoneDriverSelect = 1, kZoneCareer = 2, kZoneArchives = 4 };
    static constexpr int32_t kFirstEntryId = 202;
    static constexpr int32_t kMaxMain = 4;
    static constexpr int32_t kTravelCount = 4;
    static constexpr int32_t kOptionCount = 3;
    static constexpr float kDarkLevel = -0.75f;

    // One entry or prompt: the text item the screen selects and its icon.
    struct PauseItemRecord {
        elSSP<elUIItemText> text;
        elSSP<elVisual2d> icon;
        elSSP<elUIItem> getSelectableItem() const;
        bool hasId(int32_t id) const;
        void setShown(bool shown);
    };

    gaPauseMenu();
    ~gaPauseMenu() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaPauseMenu"; }

    // The one instance in the state table, or null.
    static gaPauseMenu* find();
    // Closes the game's main window from any thread and waits until the window
    // has taken the close request; the start-up installs it.
    static inline void (*closeMainWindow)() = nullptr;
    // The hub's interaction zone of a type: its location, and it becomes the hub's
    // travel target; false without a hub state. The start-up installs it.
    static inline bool (*hubZoneTarget)(int32_t zone, elVec3& location) = nullptr;

    void resetLayout();
    void buildPanel();
    void buildPromptBar();
    void buildItems();
    void destroyPanel();
    void destroyPromptBar();
    void destroyItems();
    void setPage(int32_t newPage);
    void showMainPage(bool show);
    void showTravelPage(bool show);
    void showOptionsPage(bool show);
    void handleInput();
    void highlightMainList(int32_t selectedId);
    void updateHighlight(int32_t selectedId);
    // A pixel rectangle of the pause sheet as texture coordinates; an empty
    // region when the sheet's size is unknown.
    void sheetRectToUv(float x, float y, float width, float height, elVec2& lower, elVec2& upper) const;
    bool waitForFade() const;

    // The entries' actions.
    void resumeRace();
    void returnToHub();
    void openConfirm(const char* messageKey);
    void travelToZone(int32_t zone);
    void openOptions(int32_t page);
    void quitToHub();
    void retryEvent();
    void quitToDesktop();
    void setDirectStateRequest(int32_t state);

    int32_t pendingAction = kNoAction;
    elSSP<elUIScreen> screen;
    float uiWidth = 0.0f, uiHeight = 0.0f;
    int32_t leaveTarget = 51;
    bool leavePending = false;
    gaPauseScreen::Prompt selectPrompt;
    gaPauseScreen::Prompt backPrompt;
    elSSP<elVisual2d> cursorBadge, cursorLine, panelTop, panelBottom, panelBar;
    elVec2 panelTopClosed, panelTopOpen, panelBottomClosed, panelBottomOpen;
    gaVisualController controller;
    int32_t travelBitBase = 0, optionsBitBase = 0;
    PauseItemRecord records[kEntryCount];
    PauseItemRecord* mainItems[kMaxMain] = {};
    PauseItemRecord* travelItems[kTravelCount] = {};
    PauseItemRecord* optionItems[kOptionCount] = {};
    elSSP<elUIItem> rememberedItem;
    int32_t activatedItemId = -1;
    int32_t mainCount = 0;
    int32_t selectedItemId = 0;
    int32_t page = kMainPage;
    int32_t returnStateId = 0;
    float uiScaleX = 1.0f, uiScaleY = 1.0f;
    bool pausedInHub = true;
    // The pause sheet's texture set, by the driver colour.
    char sheetSet[64] = {};

private:
    void carryOutPending();
    void restoreViewsAndAudio(bool touchViews);
    void releaseScreen();
    void pageTweens(int32_t which, bool open);
    int32_t selectedOnPage(PauseItemRecord* const* items, int32_t count, int32_t selectedId) const;
};
