// The pause options (state 21): four option pages over the paused race or hub
// (controls, display, audio and the graphics page reached from display) and the
// page list of their tabs. The pause menu chooses the page it opens on; the
// controls page leads to key redefinition, which comes back here.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "game/base/state.h"
#include "game/menus/pause/pausescreen.h"

class elUIScreen;
class elUIItem;
class elUIItemText;
class elUIItemSelect;
class elVisual2d;

class gaPauseOptionsMenu : public gaState {
public:
    enum Page : int32_t { kPageList = -1, kControls = 0, kDisplay = 1, kAudio = 2, kGraphics = 3 };
    enum ItemId : int32_t {
        kTabFirst = 202,
        kUnitsId = 300,
        kSubtitlesId = 301,
        kMusicId = 302,
        kEffectsId = 303,
        kVoiceId = 304,
        kLayoutId = 305,
        kGraphicsEntryId = 307,
        kResolutionId = 308,
        kDisplayModeId = 309,
        kHalfSpeedId = 310,
        kShadowId = 311,
        kAnisotropyId = 312,
        kRedefineKeysId = 313,
    };
    static constexpr int32_t kTabs = 3;
    static constexpr int32_t kLayoutLabels = 12;
    static constexpr int32_t kVolumeBars = 10;
    static constexpr int32_t kLevels = 11;

    using DisplayMode = elGraphicsDevicePC::DisplayMode;

    gaPauseOptionsMenu();
    ~gaPauseOptionsMenu() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t) override {}
    const char* className() const override { return "gaPauseOptionsMenu"; }

    void setPage(int32_t page, bool force);
    void requestState(int32_t id);
    void leavePage();

    // The option items (their own file).
    void buildControllerLayout();
    void destroyControllerLayout();
    void buildOptions();
    void destroyOptions();
    void storeLayout();
    void refreshLayoutPicture();
    void applyDisplayOptions();
    void applyVolumeOptions();
    void updateGraphicsPage();
    void updateHighlights(int32_t selectedId);
    void layoutVolumeBars();
    void showVolumeBars();
    // The display modes of at least 1280 x 720, one per size, in the device's order.
    void fillModeList();

    elSSP<elUIScreen> screen;
    float uiWidth = 0.0f, uiHeight = 0.0f;
    int32_t pendingStateId = 51;
    uint8_t pendingRequest = 0;
    int32_t currentPage = kPageList;
    int32_t initialPage = -1;
    gaPauseScreen::Prompt selectPrompt;
    gaPauseScreen::Prompt backPrompt;
    elSSP<elUIItemText> tabs[kTabs];
    char controllerSheetPath[128] = {};
    char layoutLinesSheetPath[128] = {};

    // Controls page.
    elSSP<elUIItemSelect> layoutSelect;
    elSSP<elVisual2d> controllerPicture;
    elSSP<elVisual2d> layoutPictures[2];
    elSSP<elUIItemText> layoutLabels[2][kLayoutLabels];
    elSSP<elUIItemText> redefineKeysItem;
    // Display page.
    elSSP<elUIItemSelect> unitsSelect;
    elSSP<elUIItemSelect> subtitlesSelect;
    elSSP<elUIItemText> graphicsItem;
    // Audio page.
    elSSP<elUIItemSelect> volumeSelects[3];
    elSSP<elUIItem> volumeBars[3][kVolumeBars];
    // Graphics page.
    elSSP<elUIItemSelect> resolutionSelect;
    elSSP<elUIItemSelect> displayModeSelect;
    elSSP<elUIItemSelect> halfSpeedSelect;
    elSSP<elUIItemSelect> shadowSelect;
    elSSP<elUIItemSelect> anisotropySelect;
    // Shown under the page's selectors after a confirm whose settings file
    // could not be written; hidden again by a good write or leaving the page.
    elSSP<elUIItemText> saveFailedText;
    std::vector<DisplayMode> modeList;

    int32_t activatedItemId = -1;
    int32_t selectedItemId = 0;
    int32_t shownLayout = -1;
    int32_t returnStateId = 0;
    float uiScaleX = 1.0f, uiScaleY = 1.0f;

private:
    void buildPromptBar();
    void buildTabs();
    void releaseAll();
    void handlePage(int32_t selectedId);
    void showItems(int32_t page, bool shown);
    bool confirmPressed() const;
    bool backPressed() const;
};
