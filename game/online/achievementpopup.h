// The achievement pop-up: a banner for one game view, built hidden with each load and
// torn down with its unload. Nothing hands it an achievement, so it never shows; its
// update returns at once. The banner is a UI item in the UI view: the message sheet as
// its background, a title text and a name text.
#pragma once
#include <cstdint>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uispritedef.h"

struct gaPopupVec2 {
    float x = 0.0f, y = 0.0f;
};

class gaAchievementPopup {
public:
    static constexpr const char* kTexture = "Achievements/achievement_messages";
    static constexpr const char* kTitleKey = "AchievePopup";
    // UI fonts of the title and the achievement's name.
    static constexpr int32_t kTitleFont = 6;
    static constexpr int32_t kNameFont = 7;

    // The layout from the UI screen size.
    explicit gaAchievementPopup(float screenWidth = 1280.0f, float screenHeight = 720.0f);

    void create(int32_t viewIndex);
    void destroy();
    void update();

    bool isBuilt() const { return built; }

    // Layout.
    gaPopupVec2 bannerSize{336.0f, 72.0f};
    gaPopupVec2 hiddenPosition;
    gaPopupVec2 shownPosition;
    gaPopupVec2 backgroundSize{336.0f, 72.0f};
    gaPopupVec2 frameSize{336.0f, 72.0f};
    gaPopupVec2 iconSize{192.0f, 48.0f};
    gaPopupVec2 iconOffset{20.0f, -4.0f};
    gaPopupVec2 titleOffset{0.0f, 2.0f};
    float titleWidth = 308.0f;
    gaPopupVec2 nameOffset{0.0f, -5.0f};
    float nameWidth = 308.0f;

    // The banner as built.
    bool built = false;
    int32_t view = -1;
    bool bannerVisible = false;
    gaPopupVec2 bannerPosition;
    float bannerAlpha = 0.0f;
    int32_t bannerLayer = 0;
    uint8_t active = 0;
    uint32_t builds = 0;

    // The items while built.
    elUISpriteDef background;
    elSSP<elUIItem> banner;
    elSSP<elUIItemText> title;
    elSSP<elUIItemText> name;
};
