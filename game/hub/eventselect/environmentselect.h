// gaEnvironmentSelect: the event select, the 3D menu the hub opens in its
// event-select zone. It shows the career of the current driver colour as six
// stage pages of up to four events (page 0 is stage 6, pages 1..5 stages
// 1..5); the player flips pages, picks an event, reads its details and starts
// it, opens its leaderboard or sets up hot-seat play. One file per concern:
// eventpages (pages and locks), navigation (input and starting), eventdetails
// (the detail panel and value formats), hotseatsetup, leaderboardview,
// screenbuild (visuals and layout) and leaderboardpanel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/online/leaderboard.h"
#include "game/hub/3dmenu.h"
#include "game/hub/eventselect/leaderboardpanel.h"
#include "game/online/onlinerequests.h"
#include "game/save/progression.h"

class gaVisualController;

class gaEnvironmentSelect : public ga3DMenu {
public:
    static constexpr int32_t kPages = 6;
    static constexpr int32_t kEventsPerPage = 4;
    static constexpr float kRepeatSeconds = 0.2f;
    static constexpr float kStickThreshold = 0.2f;
    // Extra prompt ids and the event buttons' first id.
    enum : int32_t { kHotSeatId = 202, kLeaderboardId = 203, kEventButtonId = 204 };
    // Prompts by index.
    enum Prompt : int32_t { kPromptConfirm = 0, kPromptBack = 1, kPromptLeaderboard = 2, kPromptHotSeat = 3 };
    enum EnvSelectMode : int32_t { Browse = 0, Detail = 1, Leaderboard = 2, HotSeatSetup = 3 };
    enum LeaderboardStep : int32_t { NotShown = 0, CameraIn = 1, BoardBrowse = 2, CameraOut = 3 };
    // Input bits of player 0's device.
    enum : uint32_t {
        kButtonConfirm = 1, kButtonBack = 2, kButtonLeaderboard = 4, kButtonHotSeat = 8,
        kButtonUp = 64, kButtonDown = 128, kButtonLeft = 256, kButtonRight = 512,
    };
    // A special event (duel or chase) by its "game" value: no hot seat.
    static constexpr int32_t kSpecialGame = 2;

    struct EventEntry {
        char title[32] = {};
        char description[32] = {};
        char briefing[256] = {};
        char vehicleId[32] = {};
        int32_t goalKind = 0;
        int32_t state = 0;
        int32_t trophies = 3;
        float bestValue = -1.0f;
    };
    struct EventButton {
        elUISpriteDef spriteDef;
        elSSP<elUIItem> item;
        uint8_t locked = 0;
    };
    struct StageHeader {
        elSSP<elVisual2d> leftArrow, rightArrow;
        elSSP<elUIItemText> title;
        elSSP<elVisual2d> trophyIcon;
        elSSP<elUIItemText> points, maxPoints;
        elSSP<elVisual2d> pips[kPages];
        elSSP<elUIItemText> lockedMessage;
    };
    // One of the two extra prompts: a text, an icon and its definition.
    struct ExtraPrompt {
        elSSP<elUIItemText> text;
        elUISpriteDef spriteDef;
        elSSP<elUIItem> icon;
    };

    // Where layout places the parts, relative to the menu's 2D origin; set by
    // prepareLayout before each rebuild of the menus.
    struct LayoutConstants {
        elVec2 firstButton{40.0f, -87.0f};
        float buttonStep = 57.5f;
        elVec2 stageTitle{-120.0f, -7.0f};
        elVec2 lockedMessage{0.0f, 24.0f};
        elVec2 bestValue{135.0f, 35.0f};
        elVec2 eventTitle{-140.0f, -110.0f};
        elVec2 description{-140.0f, -70.0f};
        elVec2 statusLabel{15.0f, 15.0f};
        // A line below the best value, which the figure's font is tall enough to
        // reach at 75.
        elVec2 firstTrophy{25.0f, 88.0f};
        float trophyStep = 50.0f;
        elVec2 briefingLabel{-140.0f, -110.0f};
        elVec2 briefingText{-140.0f, -70.0f};
        elVec2 scrollBackground{10.0f, 0.0f};
        elVec2 leftArrow{-185.0f, 3.0f};
        elVec2 rightArrow{185.0f, 3.0f};
        elVec2 firstPip{-35.0f, -30.0f};
        float pipStep = 15.0f;
        elVec2 trophyIcon{50.0f, -5.0f};
        elVec2 stagePoints{80.0f, -20.0f};
        elVec2 maxPoints{90.0f, -20.0f};
        // The event's vehicle, on the event panel: a line of its own below
        // the description, above the status label and the best value.
        elVec2 vehiclePicture{-132.0f, 4.0f};
        elVec2 vehicleName{-118.0f, -9.0f};
    };
    LayoutConstants layoutAt;

    // Kept across visits of the hub for the life of the process.
    static inline int32_t lastStartedPage = -1;
    static inline int32_t lastStartedEvent = -1;
    // Kept as is: set for a page once one of its events is shown, never cleared.
    static inline uint8_t stageHasShownEvent[kPages] = {};

    gaEnvironmentSelect();
    ~gaEnvironmentSelect() override;

    // --- overrides of the 3D menu -------------------------------------------
    int32_t init(bool ownCamera) override;
    void setVisible(bool visible) override;
    void setActive(bool open) override;
    void update() override;
    int32_t handleInput() override;
    void reset() override;
    void build() override;
    void release() override;
    void prepareLayout() override;
    void layout() override;
    void attachToDisplay() override;
    void mirrorPositions() override;
    void startCamera() override;
    int32_t getMenuId() const override { return kEventSelect; }
    void setPromptTexts(const char* confirmKey, const char* backKey) override;
    bool isBackBlocked() const override { return false; }
    void createPrompts() override;
    void releasePrompts() override;

    // --- event pages (eventpages.cpp) ---------------------------------------
    void buildEventPages();
    // The pages from a colour's groups (the progression's, or any list).
    void buildEventPages(std::vector<gaProgression::Group> colourGroups);
    void refreshEventButtons();
    void refreshStageHeader();
    void setLockedMessage(int32_t pointsNeeded, int32_t stageNumber);
    // The points still needed and the stage they open; both -1 when none is locked.
    void findLockedStage(int32_t& pointsNeeded, int32_t& stageNumber) const;
    // The page's group, or null for a page without one.
    const gaProgression::Group* stageGroup(int32_t page) const;
    // Events shown on a page (at most four).
    int32_t eventCount(int32_t page) const;
    const gaEventInfo* eventAt(int32_t page, int32_t event) const;
    static int32_t stageIndexOfPage(int32_t page) { return (page + 5) % kPages; }
    // The vehicle player 0 drives events that name none in; "" when unknown.
    static const char* playerVehicleId();
    // The page dots' cells: the page shown, the others.
    static constexpr int32_t kPipLit = 0, kPipUnlit = 1;
    // The record's grade as trophies: 0 gives 3 (no result), 1..4 give 0, 1, 2, 2;
    // other grades leave `current` as it is.
    static int32_t trophiesForGrade(int32_t grade, int32_t current);

    // --- navigation (navigation.cpp) ----------------------------------------
    void pollInput();
    void handleBrowseInput();
    void handleDetailInput();
    void showEventDetail();
    void startEvent(int32_t page, int32_t event);
    void setPromptVisible(int32_t prompt, bool visible);
    void setAllPromptsVisible(bool visible);
    // Wraps the page into 0..5.
    static int32_t wrapPage(int32_t page) { return (page % kPages + kPages) % kPages; }

    // --- event details (eventdetails.cpp) -----------------------------------
    void refreshEventInfo();
    void showEventVehicle(const char* vehicleId);
    // The picture cell of a vehicle for the current driver colour; 0 when absent.
    static int32_t getVehicleSpriteIndex(const char* vehicleId);
    static int32_t getVehicleSpriteIndex(const char* vehicleId, int32_t colour);
    // The value text of an event entry (32 bytes at most).
    static std::string formatEventValue(const EventEntry& entry, bool imperial);

    // --- hot seat (hotseatsetup.cpp) ------------------------------------------
    void openHotSeatSetup();
    void onHotSeatAccepted(bool countGiven, int32_t count);
    void onHotSeatDeclined();

    // --- leaderboard view (leaderboardview.cpp) --------------------------------
    void refreshOnlineState();
    bool isLeaderboardAvailable();
    void openLeaderboard();
    void closeLeaderboard();
    void handleLeaderboardInput();
    void onSignInReturn();
    void requestLeaderboardData();
    void resetLeaderboardView();
    void refreshLeaderboardPage();
    void setTextKeyWithPrompts(const char* key, elUIItemText* item);
    // The event key whose board the view shows.
    const char* boardEventName() const;

    // --- screen build (screenbuild.cpp) ---------------------------------------
    void placeNodeGroups();
    // A panel text; `vAlign` is where its line stands against its height: the
    // rows and their column titles stand centred on the line of their row.
    elSSP<elUIItemText> createPanelText(const char* text, bool fromKey, int32_t font, int32_t align,
                                        const elColour& colour, float scale, float wrap, const elVec2& at,
                                        int32_t vAlign = kTextVAlignTop);
    elSSP<elUIItemText> createHeaderText(const char* text, float scale, const elVec2& at);
    // The menu's own sprites (header, event panel, vehicle picture, scroll
    // background), those made.
    std::vector<elVisual2d*> ownSprites() const;
    // The accent colour of a driver colour (green for any other value).
    static elColour accentColourOf(int32_t colour);

    // --- state --------------------------------------------------------------
    char stageNames[kPages][32] = {};
    // One slot per page; a page whose stage the colour lacks has an empty group.
    std::vector<gaProgression::Group> stages;
    EventEntry entries[kPages][kEventsPerPage];
    std::vector<EventButton> eventButtons;
    StageHeader header;
    int32_t page = 1;
    int32_t shownPage = 1;
    int32_t eventIndex = -1;
    int32_t previousEventIndex = -1;
    EnvSelectMode mode = Browse;
    elColour accentColour;
    uint8_t confirm = 0, back = 0, up = 0, down = 0, leaderboardPressed = 0, hotSeatPressed = 0, left = 0, right = 0;
    int32_t clickedButton = -1;
    float repeatTimer = 0.0f;
    uint8_t onlineAvailable = 0;
    uint8_t leaderboardPromptShown = 1;
    uint8_t hotSeatPromptShown = 1;
    uint8_t isOpen = 0;
    uint8_t savedSunFlare = 0;
    uint8_t savedScreenEffect = 0;
    ExtraPrompt leaderboardPrompt;
    ExtraPrompt hotSeatPrompt;
    elVec2 hotSeatPromptPositions[2];

    // Nodes of the node model (-1 when missing).
    int32_t displayNode = -1, eventNode = -1, leaderboardNode = -1, eventNode1 = -1;
    elSSP<elVisual2d::group> eventGroup, buttonGroup, headerGroup, vehicleGroup, leaderboardGroup;
    gaVisualController* controller = nullptr;

    // Detail panel items.
    elSSP<elVisual2d> vehicleSprite;
    elUISpriteDef vehicleSpriteDef;
    int32_t vehicleCell = -1;
    elSSP<elUIItemText> vehicleName, eventTitle, description, bestValue, briefingLabel, briefingText;
    elSSP<elVisual2d> statusLabel;
    elSSP<elVisual2d> trophySprites[3];
    int32_t trophyCells[3] = {3, 3, 3};
    elSSP<elVisual2d> scrollBackground;
    float titleHeight = 0.0f;

    // Leaderboard view.
    LeaderboardStep leaderboardStep = NotShown;
    int32_t leaderboardFilter = 0;
    int32_t ownRank = -1;
    elNetworkLeaderboard::TransactionPtr rankRequest;
    elSSP<gaOnline::RacePointsLeaderboardPage> myRankPage, allPage, friendsPage;
    uint8_t needsRefresh = 0;
    int32_t boardPage = -1, boardEvent = -1;
    uint8_t leaderboardDisabled = 0;
    LeaderboardPanel panel;
    elSSP<elUIItemText> filterLabel;
    std::vector<elSSP<elUIItemText>> panelTexts;

    // Hot seat: what the pop-up was configured with.
    struct HotSeatPopup {
        bool requested = false;
        int32_t minimum = 2, maximum = 4, initial = 2;
    } hotSeatPopup;

    // The screen the items live on.
    elSSP<elUIScreen> screen;
    std::string driverTextureSet;
};
