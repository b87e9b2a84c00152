// A recording stand-in for what the stunt tracker reaches of the game: the car
// is a plain record the test sets each frame, scoring calls are written down.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "game/stunts/stunthost.h"
#include "game/stunts/stunttracker.h"

namespace {

// One scoring call as the fake received it.
struct StuntScore {
    int32_t id;
    float value;
    int32_t points;  // fixed points, -1 for table points
};

class StuntHostFake : public gaStuntHost {
public:
    gaStuntCar car;
    bool hasCar = true;
    float dt = 0.1f;
    // Event type reported to the tracker; the drag race test sets it to 14.
    int32_t type = 1;
    int32_t colour = -1;
    int32_t mode = 1;
    bool halted = false;
    bool allowSlowMotion = false;
    float slowdown = 0.0f;
    // Answers both wheelieChainPerSec and stoppieChainPerSec, so one setting drives both combo
    // intervals.
    float wheelieInterval = 0.0f;
    int32_t start = 0;
    float scale = 1.0f;
    // Indexed green, blue, yellow, red, matching the keys isLocked compares.
    bool locked[4] = {false, false, false, false};
    gaStuntButtons pad;
    bool pointsLog = false, showing = false, expired = false;
    // Answered by pointsTotal, so which must stay within 0 to 2.
    int32_t totals[3] = {0, 0, 0};
    int32_t multiplier = 1;
    float comboTimer = 0.0f;
    int32_t prompt = 0;
    std::vector<StuntScore> scores;
    std::vector<int32_t> voices, awards, extended, endedChains;
    std::vector<std::string> sounds;
    // Counters bumped by the matching host calls so tests can check how often each happened.
    int32_t armedCount = 0, usedCount = 0, comboBonuses = 0, inGraceCleared = 0;
    float specialValue = 0.0f;

    float frameTime() override { return dt; }
    float realFrameTime() override { return dt; }
    bool raceHalted() override { return halted; }
    bool inHub() override { return false; }
    int32_t eventType() override { return type; }
    int32_t eventMode() override { return mode; }
    int32_t driverColour() override { return colour; }
    float airSlowdownTime() override { return slowdown; }
    bool allowAirSlowMotion() override { return allowSlowMotion; }
    float wheelieChainPerSec() override { return wheelieInterval; }
    float stoppieChainPerSec() override { return wheelieInterval; }
    int32_t eventStart() override { return start; }
    void setTimeScale(float s) override { scale = s; }
    bool stuntCar(gaStuntCar& out) override {
        if (!hasCar) return false;
        out = car;
        return true;
    }
    void consumeQuarterTurn(int32_t axis) override {
        float& a = car.rotation[axis];
        // Takes a quarter turn (pi/2) off the angle toward zero, whatever its sign: 1.5 becomes
        // about -0.07 and -1.5 about +0.07.
        a -= (a < 0.0f ? -1.0f : 1.0f) * 1.5707964f;
    }
    void setSpeedScale(float, float) override {}
    float speedScale() override { return 1.0f; }
    void setSpecialValue(float v) override { specialValue = v; }
    void clearInGrace() override {
        car.inGrace = false;
        ++inGraceCleared;
    }
    gaStuntButtons buttons() override { return pad; }
    int32_t scoreMessage(int32_t id, int32_t, float value) override {
        // -1 in points marks a table-scored message; the value the tracker passed is kept for
        // checks such as air time.
        scores.push_back({id, value, -1});
        return 100;
    }
    int32_t scoreMessageWithVoice(int32_t id, float value, int32_t voice) override {
        scores.push_back({id, value, -1});
        voices.push_back(voice);
        return 100;
    }
    int32_t scoreFixedMessage(int32_t id, int32_t points) override {
        scores.push_back({id, 0.0f, points});
        return points;
    }
    // Value times 100, truncated toward zero: 1.23 gives 123.
    int32_t messagePoints(int32_t, float value) override { return int32_t(value * 100.0f); }
    void extendCombo(int32_t id) override { extended.push_back(id); }
    int32_t comboMultiplier() override { return multiplier; }
    void setComboMultiplier(int32_t n) override { multiplier = n; }
    void addComboBonus() override {
        ++comboBonuses;
        // Each combo bonus adds 5 to the multiplier, capped at 99, so 97 becomes 99.
        multiplier = std::min(multiplier + 5, 99);
    }
    void setComboTimer(float s) override { comboTimer = s; }
    // Every chain is reported to last 7 s.
    float chainDuration() override { return 7.0f; }
    void countSpecialArmed() override { ++armedCount; }
    void countSpecialUsed() override { ++usedCount; }
    void voice(int32_t e) override { voices.push_back(e); }
    void award(int32_t a) override { awards.push_back(a); }
    void playSound(const char* name) override { sounds.emplace_back(name); }
    bool isLocked(const char* key) override {
        const std::string k(key);
        // Only these four exact key names can report locked; any other key is always unlocked.
        return (k == "AM_GreenStuntBtn" && locked[0]) || (k == "AM_BlueStuntBtn" && locked[1]) ||
               (k == "AM_YellowStuntBtn" && locked[2]) || (k == "AM_RedStuntBtn" && locked[3]);
    }
    bool hasPointsLog() override { return pointsLog; }
    bool chainShowing() override { return showing; }
    bool chainExpired() override { return expired; }
    void endChain(int32_t flag) override {
        endedChains.push_back(flag);
        // Ending a chain also clears the prompt state, just as a real end would need a fresh
        // prompt.
        prompt = 0;
    }
    int32_t pointsTotal(int32_t which) override { return totals[which]; }
    int32_t promptState() override { return prompt; }
    void setPromptState(int32_t s) override { prompt = s; }

    // Scored ids in the order the calls arrived, for whole-sequence comparisons.
    std::vector<int32_t> ids() const {
        std::vector<int32_t> out;
        for (const StuntScore& s : scores) out.push_back(s.id);
        return out;
    }
    const StuntScore* find(int32_t id) const {
        // Returns the first score with that id, or null if none was made.
        for (const StuntScore& s : scores)
            if (s.id == id) return &s;
        return nullptr;
    }
};

// Installs the fake around a fresh tracker.
class StuntFixture {
public:
    StuntFixture() {
        // The fake is installed before reset() so the reset reads this host's settings, such as
        // the wheelie interval.
        previous = gaStuntHost::install(&host);
        tracker.reset();
    }
    // Puts back whatever host was installed before, which also lets fixtures nest.
    ~StuntFixture() { gaStuntHost::install(previous); }
    // The car leaves the ground (all wheels up).
    void takeOff() {
        host.car.onGround = false;
        for (bool& w : host.car.wheelDown) w = false;
    }
    void land() {
        host.car.onGround = true;
        for (bool& w : host.car.wheelDown) w = true;
        // Landing clears the rotation angles so no half-finished turn is left over from the air.
        for (float& r : host.car.rotation) r = 0.0f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tracker.update();
    }
    StuntHostFake host;
    gaStuntHost* previous = nullptr;
    gaStuntTracker tracker;
};

}  // namespace
