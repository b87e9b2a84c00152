// gaArchiveMenu: the archives, a 3D menu standing in the hub level. A header
// plate, a title and three options (gallery, tutorials, credits) hang on the
// model's display node; a transition machine slides the header in, pops the
// options in, flashes a chosen one and opens its page, and fades the list back
// in when the page hands control back through returnToList.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/hub/3dmenu.h"
#include "game/ui/visualcontroller.h"

class gaArchiveSubMenu;

class gaArchiveMenu : public ga3DMenu {
public:
    static constexpr int32_t kOptions = 3;
    // What subMenu holds.
    enum SubMenu : int32_t { kNone = 0, kGallery = 1, kTutorials = 2, kCredits = 3 };
    // The transition machine's states.
    enum Transition : int32_t {
        kIdle = 0, kOpenDelay = 1, kHeaderIn = 2, kOptionsIn = 3, kChosen = 4, kSubMenuOpening = 5, kReturning = 6
    };
    // Controller masks: the header (a visual), the title, the options.
    static constexpr uint32_t kHeaderMask = 1;
    static constexpr uint32_t kTitleMask = 2;
    static constexpr uint32_t optionMask(int32_t i) { return 1u << (i + 3); }
    // UI sprite table rows of the option plate and the badge.
    static constexpr int32_t kOptionSprite = 82;
    static constexpr int32_t kBadgeSprite = 84;
    static constexpr float kOpenDelaySeconds = 0.75f;
    static constexpr const char* kTextureSet = "BE/3DMenus/Archives";
    static constexpr const char* kModel = "BE/3DMenus/Archives/Archives";
    static constexpr const char* kNodeModel = "BE/3DMenus/Archives/nodes";
    static constexpr const char* kCameraPath = "BE/3DMenus/Archives/camera";
    static const char* const kOptionKeys[kOptions];

    gaArchiveMenu();
    ~gaArchiveMenu() override;

    int32_t init(bool ownCamera) override;
    int32_t shutdown() override;
    void setVisible(bool visible) override;
    void setActive(bool active) override;
    void update() override;
    int32_t handleInput() override;
    void reset() override;
    void updateState() override;
    void build() override;
    void release() override;
    void layout() override;
    void attachToDisplay() override;
    void startCamera() override;
    int32_t getMenuId() const override { return kArchives; }
    void setPromptTexts(const char* confirmKey, const char* backKey) override;
    void createPrompts() override;
    void releasePrompts() override;

    // Whether a page is open (the hub then leaves back to it).
    bool isSubMenuOpen() const { return subMenu != kNone; }
    // A page's exit is done: control goes back to the option list.
    void returnToList(int32_t option);
    // The badge animation over a page's tiles, with the archives' shared pulse.
    void updateBadges(elSSP<elUIItem>* tiles, elSSP<elUIItem>* tileBadges, int32_t count, int32_t selectedId,
                      const elVec2& unfocused, const elVec2& focused);
    void tweenTitleOut();
    // The HUD cut-up scale of the driver colour ((1, 1) when it is missing).
    static elVec2 driverCutupScale();

    int32_t subMenu = kNone;
    int32_t transition = kIdle;
    gaVisualController controller;
    elSSP<elUIScreen> listScreen;
    int32_t selected = -2;
    elSSP<elUIItem> options[kOptions];
    elSSP<elUIItemText> labels[kOptions][2];
    int32_t revealIndex = 0;
    elSSP<elUIItem> badges[kOptions];
    elVec2 pulse{0.85f, 0.85f};
    elVec2 pulseTarget{0.9f, 0.9f};
    elVec2 badgeOffset{0.0f, 0.0f};
    elVec2 badgeOffsetFocused{0.0f, 0.0f};
    elSSP<elVisual2d> header;
    elSSP<elUIItemText> title;
    elVec2 headerStart{0.0f, 0.0f}, headerEnd{0.0f, 0.0f};
    elVec2 titleStartOffset{0.0f, 0.0f}, titleEndOffset{0.0f, 0.0f};
    float openDelay = kOpenDelaySeconds;
    elSSP<elVisual2d::group> displayGroup;
    elMatrix43 displayTransform;
    // Owned: gallery, tutorials, credits.
    gaArchiveSubMenu* subMenus[kOptions] = {nullptr, nullptr, nullptr};

private:
    void openSubMenu(int32_t option);
    void chooseOption(bool confirm);
    void showBadges(bool menuShown);
};
