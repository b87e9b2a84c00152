// The unlock screen (state 18), shown after a career event: it writes the event's
// outcome into the progression chunk, works out what the event opened (events,
// vehicles, queued messages, a new hub stage) and stamps each one in as a line of
// text on a driver-coloured panel over the dimmed scene, in which player 0's run may
// keep replaying. Continue fades to black and returns to the hub through the
// load/save state, which saves the profile. With nothing opened, or after hot-seat
// play, nothing is shown and the hub follows at once.
//
// It takes the place of the flow's stand-in and keeps its two hub-stage fields,
// which the pre-results write: `previousHubStage` (the stage before the event, set
// only while -1) and `hubStage` (the stage after it).
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/base/gameview.h"
#include "game/flow/states/unlockscreen.h"
#include "game/ui/popupgrid.h"

class elViewport;
class gaGhost;

class gaHubUnlockScreen : public gaUnlockScreen {
public:
    // Pending actions.
    static constexpr int32_t kNoAction = -1;
    static constexpr int32_t kWait = 0;
    static constexpr int32_t kContinue = 1;
    static constexpr int32_t kRestartReplay = 3;
    // Dimming modes.
    static constexpr int32_t kDimIdle = 0;
    static constexpr int32_t kDimToBlack = 1;
    static constexpr int32_t kDimToScene = 2;
    // The race manager's replay modes.
    static constexpr int32_t kReplayNone = 0;
    static constexpr int32_t kReplayLoop = 1;
    static constexpr int32_t kReplayOnce = 2;

    static constexpr int32_t kMaxLines = 20;
    static constexpr int32_t kLinesPerPage = 6;
    static constexpr int32_t kContinueItem = 200;
    static constexpr uint32_t kConfirmButton = 0x1;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kSceneDim = 0.8f;
    static constexpr float kDesignSheet = 1024.0f;

    gaHubUnlockScreen();
    ~gaHubUnlockScreen() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    // Keeps the active flag, unlike the base.
    void deactivate(int32_t value) override {}
    void onSystemPause() override {}
    const char* className() const override { return "gaUnlockScreen"; }

    // Starts the stamps over: no line shown, the panel and the header shown.
    virtual void restartReveal();

    // Writes the event's state and collects what opened into `unlockMessages`;
    // nothing when any player's record failed.
    void recordEventResult();
    // Commits the race's statistics (not after hot-seat play), sets the hub up for
    // the driver colour and requests the load/save state on to the hub.
    void goToHub();

    void resetLayout();
    void loadLayoutConstants();
    void createPanel();
    void createSheetCorners();
    void createLines();
    void createContinuePrompt();
    void layoutPanel();
    void showScreen();
    void releaseLines();
    void releaseSheet();
    void releaseContinuePrompt();

    // True while the screen is busy with a fade, the dimming or a pending action.
    bool updateTransition();
    void handleInput();
    void updateReveal();

    void updateReplay();
    void restartReplay();
    void stopReplay();

    // The results sheet's pixel size (asked once it is known) and its scale against
    // the 1024-pixel design sheet; (1, 1) while the sheet is unknown.
    elVec2 getSheetSize();
    elVec2 getSheetScale();
    elVec2 getCutupSize();
    elVec2 getCutupScale();

    // Player 0's ghost, which the replay plays back (null without one).
    virtual gaGhost* replayGhost();
    // Adds the screen's visuals to (or removes them from) view 0's own list.
    void publishVisuals(bool add);
    // Applies the dimming to view 0 as a black overlay of alpha `level`, or takes it off.
    void setTint(float level, bool on);

    int32_t pendingAction = kNoAction;
    int32_t dimMode = kDimIdle;
    int32_t savedControlMask = 0;
    elSSP<elUIScreen> screen;
    elSSP<elViewport> view;
    // The game's view 0, whose visual list the engine view takes each frame.
    elSSP<gaView> gameView;
    float uiWidth = 1280.0f;
    float uiHeight = 720.0f;
    float dimLevel = 0.0f;
    elSSP<elUIItemText> continueText;
    elSSP<elVisual2d> confirmIcon;
    float promptY = 0.0f;
    int32_t selectedItemId = -1;
    elVec2 sheetScale{0, 0};
    elVec2 sheetSize{0, 0};
    elTextureResource sheetTextureSet;
    elVec2 cutupScale{0, 0};
    elVec2 cutupSize{0, 0};
    elTextureResource cutupTextureSet;
    bool shown = false;
    elVec2 centre{0, 0};
    elVec2 panelPos{0, 0};
    elVec2 panelSize{0, 0};
    elVec2 cornerOffsets[4];
    elSSP<elUIItemText> header;
    elSSP<elUIItemText> lines[kMaxLines];
    elSSP<gaUIPopUpGrid> panel;
    int32_t revealedCount = 0;
    elSSP<elVisual2d> cornerPieces[4];
    int32_t driverColour = 0;
    // Localisation keys of the lines, in the order they are shown.
    std::deque<std::string> unlockMessages;
    float revealTime = 0.0f;
    // The state was entered at the end of hot-seat play: the race is not committed.
    bool enteredInHotSeat = false;
    // The view 0 overlay as last set (also kept without a view).
    float tintValue = 0.0f;
    bool tintOn = false;
    // Stamps played since the state was entered.
    int32_t stampsPlayed = 0;
};

// Puts the unlock screen in place of the flow's stand-in (start-up).
void gaInstallUnlockScreen();
