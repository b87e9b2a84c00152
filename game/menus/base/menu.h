// gaMenu: the base of the front-end menu states. It owns one UI screen on the menu
// view and runs four phases (opening, active, closing, fading out); it hands over to
// the next state only once its fades, the music fade and its item motions are done.
// Two decorative tabs slide in from the screen edges with a title text, and a
// controller pop-up reports a lost or unknown pad.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/base/gameview.h"
#include "game/base/state.h"

class gaMenu : public gaState {
public:
    enum Phase : int32_t { kOpening = 0, kActive = 1, kFadingOut = 2, kClosing = 3 };
    enum FadeKind : int32_t { kFadeNone = 0, kFadeBlack = 1, kFadeWhite = 2 };
    enum TransitionKind : int32_t { kTransitionDirect = 0, kTransitionLoad = 1, kTransitionLoadAlt = 2 };
    // Tab visuals in the order of the slide table.
    enum TabSlot : int32_t { kTitleBody = 0, kTitleCap = 1, kRightBody = 2, kRightCap = 3 };

    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kMusicFadeSeconds = 0.25f;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr int32_t kTabRenderOrder = 200;
    static constexpr int32_t kTitleDrawOrder = 210;
    static constexpr int32_t kTitleFont = 5;
    static constexpr float kTitleWrap = 608.0f;
    static constexpr size_t kPopupTitleMax = 127;

    explicit gaMenu(int32_t stateId);
    ~gaMenu() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;

    // Menu operations the subclasses override.
    virtual void updateActive() {}
    // Each reference arrives with one use added; the callee releases it.
    virtual void createItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background);
    virtual void destroyItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background);
    virtual int32_t reservedQuery() { return 1; }
    // Starts closing towards nextState; the last argument is not read.
    virtual void leave(int32_t nextState, int32_t fade, uint8_t fadeMusic, int32_t transition, int32_t unused);
    virtual void beginFadeOut();
    virtual bool isEnterDone() { return true; }
    virtual bool isLeaveDone() { return true; }
    virtual elSSP<gaView> getMenuView();
    virtual elSSP<gaView> getOverlayView();
    virtual void setScreenGroupFlags(uint32_t value);
    virtual void reservedHook(int32_t, int32_t, int32_t, int32_t) {}
    virtual const char* getMenuSheet() { return "FE/Main_Menu"; }
    virtual const char* getMenuTexture() { return "BackgroundMain"; }
    virtual const char* getBackgroundSheet() { return "Common/BGImage"; }
    virtual const char* getBackgroundTexture() { return "MainMenuBG_lower"; }
    virtual void buildTitleTab();
    virtual const char* getTitleTabSheet() { return "FE/Common"; }
    virtual const char* getTitleTabTexture() { return ""; }
    virtual const char* getTitleKey() { return ""; }
    virtual const char* getTitleText() { return ""; }
    virtual void buildRightTab();
    virtual const char* getRightTabSheet() { return "FE/Common"; }
    virtual const char* getRightTabTexture() { return "Small_Tabs"; }
    virtual const char* getRightTitleKey() { return nullptr; }
    virtual const char* getRightTitleText() { return ""; }
    virtual elVec2 getTabPosition() { return tabPosition; }
    virtual void onControllerLost() {}
    virtual void onControllerRestored() {}
    virtual void showControllerLost(uint8_t lost, int32_t padIndex);
    virtual void* reservedPointerQuery() { return nullptr; }
    virtual void showControllerUnknown(uint8_t lost, int32_t padIndex);

    elSSP<elUIScreen> getScreen() const { return screen; }
    // Where a per-player prompt goes: as given for one player, in the upper or lower
    // half for two, (0, 0) for any other count.
    static elVec2 resolvePromptPosition(int32_t players, float x, float y, int32_t playerIndex);

    uint8_t controllerLost = 0;
    int32_t returnStateId = 51;
    int32_t previousReturnStateId = 51;
    elSSP<elVisual2d> titleTabBody, titleTabCap;
    elSSP<elVisual2d> rightTabBody, rightTabCap;
    elSSP<elUIItem> titleText;
    elSSP<elUIItem> rightTitleText;
    int32_t nextStateId = 51;
    int32_t phase = kOpening;
    int32_t transitionKind = kTransitionDirect;
    int32_t fadeKind = kFadeBlack;
    // Per tab visual: a slide target and a velocity (units per second); a target of
    // (0, 0) means the visual does not slide.
    elVec2 slideTarget[4] = {};
    elVec2 slideVelocity[4] = {};
    uint8_t fadeMusicOnClose = 1;
    int16_t screenLayer = 10;
    int32_t playerCount = 1;
    uint8_t singlePlayerOnly = 0;
    elSSP<elUIItem> controllerPopup;
    elVec2 popupSize{275.0f, 75.0f};
    float popupTitleOffset = -10.0f;
    float popupTitleRaise = 16.0f;
    float popupWrapMargin = -10.0f;
    float popupOffsetY = 20.0f;
    elSSP<elUIScreen> screen;
    // Handed to createItems and destroyItems; nothing fills it, so it stays empty
    // (kept: the subclasses' signatures expect it).
    elSSP<elUIScreen> backgroundScreen;
    float tabDefaultScale = 5.0f;
    float tabPieceWidth = 56.0f;
    elVec2 tabPosition{35.0f, 66.0f};
    float titleTabY = 66.0f;
    float rightTabY = 66.0f;
    float screenWidth = 1280.0f;

protected:
    elVisual2d* tabVisual(int32_t slot) const;
    void slideTitleTabIn();
    void slideTitleTabOut();
    void slideRightTabIn();
    void slideRightTabOut();
    void updateTabSlides(float seconds);
    // Both pop-up kinds: the box, its title and its message.
    void buildControllerPopup(int32_t padIndex, const char* genericKey, float titleY, const char* messageKey,
                              float messageY);
    void dropControllerPopup(bool hide);
    // Fades every active player view toward the level.
    static void fadeViews(float level);
    static elVec2 virtualScreenSize();
};
