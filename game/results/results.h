// The results screen (state 16): shown after the pre-results settled the race. It
// darkens the race scene, counts the result up, and offers retry (back into the race
// state), exit (on to the unlock screen) and a switch to the race snapshots. In hot-seat
// play exit hands the event to the next player and, after the last one, shows the
// standings. This file owns the life cycle, the per-frame flow, input and actions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/online/leaderboard.h"
#include "engine/ui/uiscreen.h"
#include "game/base/state.h"
#include "game/online/onlinerequests.h"
#include "game/results/resultssheet.h"
#include "game/results/resultstally.h"
#include "game/ui/visualcontroller.h"

class gaResults : public gaState {
public:
    // Pending actions.
    static constexpr int32_t kNoAction = -1;
    static constexpr int32_t kWait = 0;
    static constexpr int32_t kExit = 1;
    static constexpr int32_t kRetry = 2;
    static constexpr int32_t kRebuild = 3;
    // Prompt items the pointer can pick.
    static constexpr int32_t kRetryItem = 200;
    static constexpr int32_t kExitItem = 201;
    // Buttons.
    static constexpr uint32_t kRetryButton = 0x1;
    static constexpr uint32_t kExitButton = 0x2;
    static constexpr uint32_t kToggleButton = 0x4;
    static constexpr uint32_t kSkipButton = 0x8;
    static constexpr float kFadeSeconds = 0.3f;

    gaResults() : gaState(16, gaState::kInLevel) {}

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaResults"; }

    // The darkening and the deferred action; true while the screen is busy.
    bool runPendingAction();
    void handleInput();
    void exitToNext();
    void retry();
    void showSnapshotView(bool show);

    // --- the sheet (resultssheet.cpp) ---
    // Shows every sheet item as its record stands: shown, alpha and scale with
    // its presentation group, text.
    void presentSheet();
    void buildSheet();
    void createPassFailTexts();
    void createButtonPrompts();
    void createSnapshotPrompts();
    // Positions a text or sprite; an item of a presentation group is placed relative
    // to the screen centre. Sprites take the rotation.
    void placeItem(gaResultsSheetItem& item, float rotation, float x, float y);
    float getSheetCutupSize();
    float getSheetScale();
    void updateViewToggleLabel();
    // The filter's label as the sheet shows it: with keys, followed by the keys
    // that turn it.
    std::string filterPromptText();
    void showSheet();
    void showHotSeatStandings();
    // Each frame: the digits, goal rows, bonus texts and prompts follow the count.
    void updateSheet();
    void fillValueRows();
    void showMainDigits(float value);
    // The intro's pose of this frame (see gaResultsTally::posedPhase) onto the sheet.
    void applyIntroPose();
    // The sheet's visuals and texts as tween targets (see `tweens`).
    void registerTweenTargets();

    // The values of the current event: target and start of the count, the goal
    // targets, time bonus and time left, the unit label's offset; decides `failed`.
    void setupValues();

    // The race state a retry returns to, by the event's name.
    static int32_t retryStateFor(const char* eventName);

    // --- the leaderboard panel (resultsleaderboard.cpp) ---
    static constexpr int32_t kFilterOwnRank = 0;
    static constexpr int32_t kFilterAll = 1;
    static constexpr int32_t kFilterFriends = 2;
    static constexpr int32_t kPanelRows = 5;
    // Directions on the pad.
    static constexpr uint32_t kUpButton = 0x40;
    static constexpr uint32_t kDownButton = 0x80;
    static constexpr uint32_t kLeftButton = 0x100;
    static constexpr uint32_t kRightButton = 0x200;

    struct LeaderboardText {
        std::string text;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    };
    struct LeaderboardRow {
        LeaderboardText score;
        LeaderboardText name;
        LeaderboardText rank;
    };
    struct LeaderboardPanel {
        // The highlight bar and its second part, and the left, right, up and down arrows.
        float highlightAlpha = 0.0f;
        float highlightSecondAlpha = 0.0f;
        float arrowAlpha[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        LeaderboardText filterLabel;
        int32_t valueKind = 7;
        bool online = false;
        bool ready = false;
        bool imperialUnits = true;
        int32_t scrollOffset = 0;
        int32_t selectedRow = 0;
        int32_t maxSelectableRow = -1;
        std::vector<LeaderboardRow> rows;
    };

    // Leaderboards are used outside hot-seat play once the player's statistics arrived.
    void checkOnline();
    // Posts this visit's score (once, from setupValues) and starts the requests.
    void uploadScore();
    // At most one new request per call, each waiting for the online layer to be idle.
    void pumpLeaderboardRequests();
    // Pumps, then shows the current filter's page once its request is done.
    void refreshLeaderboardPanel();
    void showLeaderboardPage(gaOnline::RacePointsLeaderboardPage* page);
    void setLeaderboardFilter(int32_t newFilter);
    // The panel's part of the input: filters left and right, rows up and down.
    void navigateLeaderboard(uint32_t pressed);
    // The arrows fading back; pages, transactions and the pending request released.
    void updateLeaderboardArrows(float frameTime);
    void releaseLeaderboard();
    // The score as the board takes it (see uploadScore); false when nothing is posted.
    bool leaderboardScore(float& score);

    LeaderboardPanel panel;
    int32_t filter = kFilterAll;
    int32_t ownRank = -1;
    elNetworkLeaderboard::TransactionPtr rankRequest;
    elSSP<gaOnline::RacePointsLeaderboardPage> ownRankPage;
    elSSP<gaOnline::RacePointsLeaderboardPage> allPage;
    elSSP<gaOnline::RacePointsLeaderboardPage> friendsPage;
    elNetworkLeaderboard::TransactionPtr uploadRequest;
    bool refreshNeeded = false;

    int32_t pendingAction = kNoAction;
    int32_t darkenMode = 0;
    float darkenLevel = 0.0f;
    int32_t savedControlMask = 0;
    bool newRecord = false;
    int32_t retryStateId = 28;
    bool imperialUnits = false;
    bool failed = false;
    bool snapshotView = false;
    bool standingsShown = false;
    bool retryRequested = false;
    bool online = false;
    // Whether the toggle and skip prompts are shown (the sheet decides).
    bool togglePromptShown = true;
    bool skipPromptShown = true;
    // Built on entry, torn down on a real exit.
    bool built = false;
    // The sheet's screen on view 0: the retry and exit prompts are its items 200
    // and 201, picked by the pointer or by their buttons; updated by handleInput.
    elSSP<elUIScreen> screen;
    static constexpr int16_t kScreenPriority = 100;
    // The sheet's tweens: the presentation groups under bits 0..3, the bonus panel
    // and the main digits under the tally's masks. Updated last each frame.
    gaVisualController tweens;
    // Plays a sound by name (nothing without an audio manager or a name).
    static void playSound(const elAudioName& name);
    // Plays a sound of the game's audio table by its key ("tally", "resultsPass").
    static void playTableSound(const char* key);
    // The menu sounds of the UI manager, or their standard names without one.
    static elAudioName menuSound(int32_t which);
    static constexpr int32_t kConfirmSound = 0;
    static constexpr int32_t kBackSound = 1;
    static constexpr int32_t kCycleSound = 2;

    // The values (see setupValues) and the intro and count.
    float displayedValue = 0.0f;
    float targetValue = 0.0f;
    float startValue = 0.0f;
    float goalTargets[3] = {};
    int32_t timeBonus = 0;
    float timeLeft = 0.0f;
    bool lowerIsBetter = false;
    int32_t valueKind = 7;
    float valueOffsetX = 0.0f;
    float valueOffsetY = 0.0f;
    gaResultsTally tally;

    gaResultsSheet sheet;
    float sheetCutupSize = 0.0f;
    // The main value as its digits show it.
    std::string mainDigits;

private:
    gaResultsSheetItem& addSheetSprite(const std::string& name, const char* element, int32_t group,
                                       const char* texture = nullptr, const char* frame = nullptr);
    gaResultsSheetItem& addSheetText(const std::string& name, const char* element, const char* key, int32_t font,
                                     int32_t group);
    // Glyph cell `cell` of a twelve-cell row: the element's glyph strip, the cell
    // moved `cell` steps of the element along the row; it starts blank.
    gaResultsSheetItem& addGlyphCell(const char* element, int32_t cell, int32_t group);
    // A prompt's icon left of its label, which ends at its x.
    void placeLeftOf(gaResultsSheetItem& icon, const gaResultsSheetItem& label);
    // The leaderboard panel's rows and their colours onto the sheet's row texts.
    void showPanelRows();
    void buildLeaderboardRows();
    void showTogglePrompt(bool on);
    void showSkipPrompt(bool on);
};
