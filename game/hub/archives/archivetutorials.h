// gaArchiveTutorials: the archives' list of the 19 tutorial movies, eight
// tiles a page over three pages switched with the shoulder buttons. Unseen
// tutorials carry a badge; a chosen one plays full-screen with its tutorial
// pages and is marked seen, and the grid returns when it ends or on back.
#pragma once

#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/hub/archives/archivesubmenu.h"
#include "game/ui/visualcontroller.h"

struct gaArchiveTutorialRow {
    const char* titleKey;
    const char* movie;
    // Index in the tutorial manager's table (and of the seen flags).
    int32_t tutorial;
};

class gaArchiveTutorials : public gaArchiveSubMenu {
public:
    enum State : int32_t { kIdle = 0, kOpening = 1, kClosing = 2, kTilesIn = 4, kStartMovie = 5, kStopMovie = 6 };
    static constexpr int32_t kOption = 1;
    static constexpr int32_t kRows = 19;
    static constexpr int32_t kTiles = 8;
    static constexpr int32_t kColumns = 2;
    static constexpr int32_t kRowsPerColumn = 4;
    static constexpr int32_t kMaxPips = 5;
    static constexpr int32_t kTileSprite = 82;
    static constexpr int32_t kBadgeSprite = 84;
    static constexpr float kTileScale = 0.8f;
    // The pad's shoulder buttons and the keyboard's page actions.
    static constexpr uint32_t kLeftShoulder = 0x100;
    static constexpr uint32_t kRightShoulder = 0x200;
    static constexpr uint32_t kPreviousPageAction = 4;
    static constexpr uint32_t kNextPageAction = 8;
    static constexpr int32_t kSwipeNext = 6;
    static constexpr int32_t kSwipePrevious = 2;
    static constexpr const char* kButtonSet = "FE/Common/Buttons/Xbox_buttons";
    static constexpr const char* kPipSet = "BE/3DMenus/EnvironmentSelect";
    static const gaArchiveTutorialRow kTable[kRows];

    explicit gaArchiveTutorials(gaArchiveMenu* archive);
    ~gaArchiveTutorials() override;

    void init() override;
    void build() override;
    void open() override;
    void update() override;
    void close() override;
    void release() override;
    void shutdown() override {}
    void onConfirm() override;
    void onBack() override;
    bool hasNewContent() override;
    void refreshPrompts() override;
    virtual void handlePageInput();
    // Whether the movie picture has played to its end. The graphics layer has no
    // decoder for the movie format: a movie texture is a plain 2D picture of a
    // texture set the packs do not hold, so it draws nothing and never reports
    // an end of its own. The tutorial pages and their voice-over play in the
    // movie's place, so while they run the movie lasts as long as they do (the
    // tutorial manager decides the end); with nothing in its place it has
    // played out at once.
    virtual bool movieEnded() const { return !tutorialStarted; }

    // The display position tile i shows on the current page.
    int32_t positionOf(int32_t tile) const { return tile + kTiles * page; }
    bool isSeen(int32_t position) const;
    void refreshPageTexts();
    void refreshBadges();
    void updateTileTexts();

    gaVisualController controller;
    elSSP<elUIScreen> tileScreen;
    elSSP<elUIItem> tiles[kTiles];
    elSSP<elUIItemText> tileTexts[kTiles][2];
    elSSP<elUIItem> tileBadges[kTiles];
    int32_t nextTileToShow = 0;
    elVec2 badgeOffsets[2];
    elSSP<elVisual2d> movieVisual;
    uint8_t moviePaused = 0;
    uint8_t movieFinished = 0;
    uint8_t playing = 0;
    uint8_t tutorialStarted = 0;
    int32_t selectedTutorial = -1;
    elSSP<elVisual2d> leftGlow, rightGlow;
    elSSP<elVisual2d> pips[kMaxPips];
    int32_t page = 0;
    int32_t lastPage = 2;
    float rowGap = 0.007f;
    float columnGap = 0.0234f;
    elVec2 gridCentre{0.5f, 0.5f};
    // The tile grid's left and right edges on the screen, where the keyboard's
    // page keys stand (inside the archives' panel).
    float gridLeft = 0.0f, gridRight = 0.0f;

private:
    void createTiles();
    void createMovieVisual();
    void layoutTiles();
    void updatePhase();
    void showGrid(bool on);
    // The archives' title and header plate, hidden while a lesson plays.
    void showArchiveTitle(bool on);
    // The list's confirm and back prompts, hidden while a lesson plays.
    void showListPrompts(bool on);
    static uint32_t tileMask(int32_t tile) { return 1u << (tile + 1); }
};
