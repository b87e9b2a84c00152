// gaCareerAchievements: the career department's list of the 50 achievements.
// A window of three rows scrolls through them (icon, name, description and an
// earned mark each); a detail panel repeats the highlighted one, and a line
// says how many are earned. Opening the page marks the achievements seen.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/hub/career/careersubmenu.h"

class gaCareerAchievements : public gaCareerSubMenu {
public:
    static constexpr int32_t kRows = 50;
    static constexpr int32_t kFirstCursor = 2;
    // The highlighted achievement is cursor - 2, the window's top row while the
    // list scrolls. The cursor runs two past the last window's top, so that the
    // last two achievements reach the detail panel too: the window stops at the
    // last three rows and the highlight walks down them.
    static constexpr int32_t kLastCursor = kRows + 1;
    static constexpr int32_t kWindowRows = 3;
    static constexpr int32_t kLastWindowTop = kRows - kWindowRows;
    static constexpr int32_t kIconColumns = 10;
    static constexpr int32_t kIconRows = 5;
    static constexpr const char* kCareerSet = "BE/3DMenus/Career";
    static constexpr const char* kIconSheet = "Achievement_IconSheet";
    static constexpr const char* kMarkSheet = "checkmark";
    static constexpr const char* kArrowSheet = "ListArrows";
    // Tween target of the page's chrome; rows tween through records of their own.
    static constexpr uint32_t kChromeTarget = 1;
    static constexpr uint32_t kRowTweenMask = 0x80000000u;
    // The thumb covers the track's length in the cursor's steps.
    static constexpr float kThumbStep = 300.0f * (1.0f / float(kLastCursor - kFirstCursor)) * 0.68f;
    static constexpr float kBlinkSeconds = 0.5f;
    // The button the detailed-list prompt shows (its pad picture is the X button's).
    static constexpr uint32_t kDetailedListButton = 0x4;

    struct Row {
        elSSP<elUIItemText> name;
        elSSP<elUIItemText> description;
        elSSP<elVisual2d> icon;
        elSSP<elVisual2d> mark;
    };

    explicit gaCareerAchievements(gaCareerDept* department);
    ~gaCareerAchievements() override;

    void loadResources() override;
    void createUi() override;
    void enter() override;
    void update() override;
    void stopTweens() override;
    void destroyUi() override;
    void unloadResources() override {}
    void onSelect() override {}
    void close() override;
    bool hasNews() const override;

    // The frame of an achievement's icon and of its earned mark.
    static int32_t iconFrame(int32_t id) { return id; }
    static int32_t iconColumn(int32_t id) { return id % kIconColumns; }
    static int32_t iconRow(int32_t id) { return id / kIconColumns; }
    static int32_t markFrame(bool earned) { return earned ? 1 : 0; }
    // The achievement the detail panel shows.
    int32_t highlightedId() const { return scrollOffset + cursor - 2; }
    // The row at the top of the window for a cursor.
    static int32_t windowTop(int32_t cursorAt) { return cursorAt - 2 < kLastWindowTop ? cursorAt - 2 : kLastWindowTop; }
    // The text of the completion line for a count of earned achievements.
    static std::string completionText(int32_t earned);

    void handleInput();
    void refreshDetail();
    void refreshList();
    void layoutPage();
    // Places row k at window position p (name at the origin plus p steps).
    void placeRow(int32_t row, float position);
    // Slides the window from one top row to another, one step.
    void slideWindow(int32_t fromTop, int32_t toTop);
    // The detail's name and description, the description below the name as it wrapped.
    void placeDetailTexts();
    void showList(bool show);
    void setRowAlpha(int32_t row, float alpha);
    void setRowShown(int32_t row, bool shown);

    float repeatTimer = 0.0f;
    int32_t cursor = kFirstCursor;
    int32_t previousCursor = kFirstCursor;
    int32_t scrollOffset = 0;
    Row rows[kRows];
    // The four corner pieces and the header; the four list strips.
    elSSP<elVisual2d> backgrounds[5];
    elSSP<elVisual2d> frames[4];
    elSSP<elVisual2d> scrollTrack, scrollThumb;
    Row detail;
    elSSP<elVisual2d> detailFrame;
    elSSP<elVisual2d> arrows[2];
    elSSP<elUIItemText> completion;
    elSSP<elVisual2d> promptSprite;
    elSSP<elUIItemText> promptText;
    elVec2 listOrigin{460.0f, 285.0f};
    float rowStep = 145.95f;
    // Offsets inside a row, from its name.
    elVec2 iconOffset{-30.0f, 15.0f};
    elVec2 spareOffset{10.0f, 0.0f};
    elVec2 descriptionOffset{0.0f, 30.0f};
    elVec2 markOffset{410.0f, 0.0f};
    float thumbStart = 0.0f;
    // The top left of the detail's texts.
    elVec2 detailAt{0.0f, 0.0f};
    bool arrowsBlinking = false;
    float blinkClock = 0.0f;
    int32_t detailFrameShown = -2;
    int32_t detailMarkShown = -2;
    // Prompts name keys (no pad on player 0) since the page was entered.
    bool keyboardPrompt = false;

private:
    void updateState();
    void blinkArrows();
    void moveThumb(int32_t direction);
};
