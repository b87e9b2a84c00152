#pragma once
// gaHUDItemPointsLog (item 16): the stunt points log. A central entry names
// the current stunt with its points or live counter, with the chain
// multiplier and grace time; a short log shows the last scoring lines; a
// counter rolls to the player's score. It pulls the messages the race
// statistics scored, keeps its own running chain total and banks it with the
// multiplier when a chain ends. Gameplay posts live values to it, finishes
// them and ends chains through it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/meters/meterarc.h"
#include "game/ui/visualcontroller.h"

class elUIItemText;
class gaRaceStats;

// What the points log reads of the race and asks of it; tests give doubles.
class gaPointsLogWorld {
public:
    virtual ~gaPointsLogWorld() = default;
    // The player's race statistics record, or null.
    virtual gaRaceStats* stats(int32_t player);
    // The handling's contact state of the player's vehicle; -1 without one.
    virtual int32_t vehicleState(int32_t player);
    virtual bool withinStartGrace(int32_t player);
    virtual int32_t eventType();
    virtual int32_t driverColour();
    virtual bool imperialUnits();
    // The race's voice flag: the chain end asks for its voice line while clear.
    virtual bool raceVoiceFlag();
    // Ends the player's combo in the statistics and sets its multiplier to 1.
    virtual void endCombo(int32_t player, bool withVoice);
    // Clears the driver specials' chain state.
    virtual void resetDriverSpecials();
    virtual void playSound(const char* name);
    virtual void loadSound(const char* name);
    virtual std::string text(const char* key);
    // One step of the game's shared generator.
    virtual uint32_t random();
    // The first HUD's button prompt is visible: set it back to state 0.
    virtual void clearPrompt();

    // The world of the running game.
    static gaPointsLogWorld& game();
};

class gaHUDItemPointsLog : public gaHUDItem {
public:
    static constexpr int32_t kMessageIds = 107;
    // The text key of a stunt message; the empty text for an id outside 0..106.
    static const char* messageKey(int32_t id);
    static constexpr float kDwell = 0.5f;
    static constexpr float kGrace = 7.0f;
    static constexpr float kRollSeconds = 0.3f;
    static constexpr float kRingStep = 1.0f / 15.0f;
    static constexpr int32_t kMaxTotal = 99999999;
    static constexpr int32_t kMaxLive = 99999;

    struct PointsMessage {
        int32_t id = 0;
        int32_t value = 0;
        float* live = nullptr;
        uint8_t finished = 0;
        uint8_t countIntoChain = 0;
        uint8_t counted = 0;
    };
    struct FinishedValue {
        const float* live = nullptr;
        float finalValue = 0.0f;
    };

    gaHUDItemPointsLog(gaHUD* hud, int32_t playerIndex, gaPointsLogWorld* world = nullptr);
    ~gaHUDItemPointsLog() override;

    // Gameplay's entry points.
    void postMessage(uint32_t id, int32_t value, float* live);
    void trackValue(const float* live);
    void endChain(bool show);

    // Item operations (the display half lives in pointslogdisplay.cpp).
    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;

    // The entry's label key (drift level, on fire) and value text.
    std::string labelKey(const PointsMessage& m, bool entry, bool exitLabel) const;
    std::string valueText(const PointsMessage& m) const;
    // A log line of a message ("%s +%d" and its forms), bounded.
    std::string lineText(const PointsMessage& m) const;
    // Chain commit: finishes the live entries and banks the chain points.
    void commitChain(bool show);
    // Kept as is: the live-id test only looks at ids up to 103.
    bool isLive(int32_t id) const { return id <= 103 && (id == 0 || id == 40 || id == 54 || id == 57 || id == 67 || id == 103); }
    // The number the live digits show: 0..99999 (negative values show 0).
    static int32_t liveDigitsValue(int32_t n) { return n < 0 ? 0 : n > kMaxLive ? kMaxLive : n; }
    // Saturating conversions (NaN as 0) used for every number shown.
    static int32_t toInt(double v);
    static int32_t clampTotal(int64_t v);

    // Clears the driver specials' chain state when a chain ends; installed
    // at start-up (the specials sit above the HUD).
    static inline void (*driverSpecialsChainEnded)() = nullptr;
    // The points log of a player's HUD (the first HUD for -1), or null.
    static gaHUDItemPointsLog* of(int32_t player);

    gaPointsLogWorld* world;
    std::vector<PointsMessage> logQueue;
    std::vector<PointsMessage> chainQueue;
    std::vector<FinishedValue> finishedValues;
    int32_t mode = 0;
    int32_t lineState = 0;
    float* liveValue = nullptr;
    float livePeak = 0.0f;
    float dwellTimer = 0.0f;
    float graceTimer = 0.0f;
    bool continuesChain = false;
    bool highPriority = false;
    int32_t lastMessageId = -1;
    int32_t chainPoints = 0;
    int32_t shownTotal = 0, rollingTotal = 0, targetTotal = 0;
    float rollTimer = 0.0f;
    int32_t pulseDigit = -1;
    float pulseTimer = 0.0f;
    float damageTotal = 0.0f;
    float damageTimer = 0.0f;
    float shownMultiplier = 0.0f;
    float chainLostTimer = 1.0f;
    float chainMultTimer = 8.0f;
    bool showScorePanel = true;
    const char* soundNames[3] = {"chainMult", "msgAppear", "chainLost"};

    // Display state (pointslogdisplay.cpp).
    gaVisualController mainTweens, lineTweens, burstTweens;
    elTextureResource textureSet;
    elColour tint{1, 1, 1, 1};
    float sheetFactor = 0.0f;  // "ui_cutup" size / 1024; 0 while unknown
    int32_t lineSlot = 3;
    float lineFadeTimer = 0.0f;
    float ringTimer = 0.0f, graceRingTimer = 0.0f;
    float multiplierFill = 0.0f, graceFill = 0.0f;
    int32_t shownLive = -1;
    std::string lines[4];
    bool lineNegative[4] = {};
    int32_t lineAge[4] = {-1, -1, -1, -1};
    elVec2 anchor{0, 0}, logBase{0, 0}, counterOrigin{0, 0};
    elSSP<elUIItemText> title, value, multiplierText, units;
    elSSP<elUIItemText> lineTexts[4];
    elSSP<elUIItemText> sideValue, caption;
    elSSP<elVisual2d> backing;
    elSSP<elVisual2d> liveDigits[5];
    elSSP<elVisual2d> counterDigits[11];
    elSSP<elVisual2d> panel;
    elSSP<elVisual2d> sparks[12];
    elSSP<elVisual2d> multiplierRing, graceRing;
    elSSP<elVisual2d> multiplierBacking, graceBacking;
    // The entry's frame: two bars above and below the backing, three pieces
    // on each side (right ones first) and the end caps.
    elSSP<elVisual2d> bars[2];
    elSSP<elVisual2d> framePieces[6];
    elSSP<elVisual2d> endCaps;
    elVec2 barPlaces[2], piecePlaces[6];
    gaMeterArc multiplierArc, graceArc;
    // Times the rings were rebuilt (at most 15 a second).
    int32_t ringBuilds = 0;
    int32_t counterFrames[11] = {};
    int32_t counterCount = 0;

    // The frames of the score counter for a total (left to right; 14 a
    // separator, 15 the minus sign), at most eight digits.
    static std::vector<int32_t> counterGlyphs(int32_t total);
    // Scale and horizontal offset of the entry's title of a laid-out width.
    static void titlePlacement(float width, float screenWidth, bool live, float& scale, float& offset);

private:
    void runEntry();
    void enterMode(int32_t next);
    void modeIdle();
    void modeAppear(bool nextInChain);
    void modeLive();
    void modeLeave();
    void modeLinger();
    void pullScored();
    void runCounter();
    void runLines();
    void runMultiplier();
    int32_t priorityOf(int32_t id) const;
    bool enabledType(int32_t id) const;
    gaRaceStats* stats() const;

    // Display steps the logic calls.
    void displayEntrySetUp();
    void displayAppear(bool nextInChain);
    void displayExit();
    void displayLinger();
    void displayLive(int32_t n);
    void displayCounter(int32_t total);
    void displayLine(const PointsMessage& m);
    void displayFadeLines();
    void displayBurst();
    void displayMultiplier(int32_t m);
    void displayRings(bool multiplier, bool grace);
    void displayReset();
    void displayPulse(int32_t digit, float scale);
    void dropLivePointers();
};
