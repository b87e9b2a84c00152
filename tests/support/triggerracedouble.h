// A race for trigger tests: plain per-car records behind the trigger's view of
// the race, and a log of every action the triggers ask of it.
#pragma once

#include <string>
#include <vector>

#include "game/trigger/triggerrace.h"

// Stands behind the trigger code's view of the race with plain public fields. Each query with a
// car number returns that car's record; most of them first check the number through valid and
// answer -1, 0 or false for a car that isn't there. Action calls either set a field or append a
// text entry to log, which logged and count then look up.
class TriggerRaceDouble : public gaTriggerRace {
public:
    // One record per car; its index in cars is the car number that every override receives.
    struct Car {
        elMatrix43 transform;
        elVec3 boxOffset{0, 0.1f, 0};  // the manager lowers the box by 0.1
        elVec3 boxSize{2, 1, 4};
        elVec3 velocity;
        bool hasBody = true;
        bool local = false;
        // -1 means the car has no camera view, and showFinishCamera then refuses to show one.
        int32_t view = -1;
        // completedLaps and currentLap return these as they stand, so -1 is what the triggers see
        // by default.
        int32_t laps = -1;
        int32_t lap = -1;
        // While this is false, raceDistance reports no distance and distance is not read.
        bool hasDistance = false;
        float distance = 0.0f;
        float speed = 0.0f;
        bool contact = false;
        bool drifting = false;
        bool hud = true;
        bool racing = true;
        bool stopDone = false;
        bool stats = true;
        // setEliminationPosition writes this field and also logs the new value.
        int32_t eliminationPosition = -1;
        // addSpeedCheck adds every mph it is given here, so two calls of 10 and 5 leave 15.
        float speedCheck = 0.0f;
    };

    // Makes this double the race instance the trigger code reaches through gaTriggerRace.
    TriggerRaceDouble() { setInstance(this); }
    ~TriggerRaceDouble() override {
        // The instance is cleared only while it is still this double, so another double that took
        // the place later keeps it.
        if (instance() == this) setInstance(nullptr);
    }

    // A car at a position with an upright transform.
    Car& addCar(const elVec3& position, bool isLocal) {
        // Only the translation row is set from position; the other rows keep elMatrix43's default.
        Car c;
        c.transform.row[3] = position;
        c.local = isLocal;
        cars.push_back(c);
        // The reference is to the vector's last element, so a later addCar may move that car
        // elsewhere.
        return cars.back();
    }
    // Moves only the translation row, leaving the car's orientation as it was.
    void place(int32_t car, const elVec3& p) { cars[car].transform.row[3] = p; }
    // Matches whole entries only: "wipeOut 1" does not match "wipeOut 10".
    bool logged(const std::string& entry) const {
        for (const std::string& l : log)
            if (l == entry) return true;
        return false;
    }
    // Counts exact repeats, so two wipe-outs of car 0 give 2 for "wipeOut 0".
    int count(const std::string& entry) const {
        int n = 0;
        for (const std::string& l : log) n += l == entry;
        return n;
    }

    int32_t playerCount() const override { return static_cast<int32_t>(cars.size()); }
    // When hasBody is off it returns false and leaves all four outputs untouched.
    bool carBody(int32_t car, elMatrix43& t, elVec3& offset, elVec3& size, elVec3& velocity) const override {
        const Car& c = cars[car];
        if (!c.hasBody) return false;
        t = c.transform;
        offset = c.boxOffset;
        size = c.boxSize;
        velocity = c.velocity;
        return true;
    }
    bool isLocal(int32_t car) const override { return valid(car) && cars[car].local; }
    // The lowest-numbered local car, or -1 when none is local; firstLocalTransform relies on this.
    int32_t firstLocalCar() const override {
        for (size_t i = 0; i < cars.size(); ++i)
            if (cars[i].local) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t cameraView(int32_t car) const override { return valid(car) ? cars[car].view : -1; }
    int32_t viewCount() const override { return views; }
    bool hasSecondView() const override { return secondView; }
    int32_t completedLaps(int32_t car) const override { return valid(car) ? cars[car].laps : -1; }
    int32_t currentLap(int32_t car) const override { return valid(car) ? cars[car].lap : -1; }
    bool raceDistance(int32_t car, float& d) const override {
        if (!valid(car) || !cars[car].hasDistance) return false;
        d = cars[car].distance;
        return true;
    }
    float speed(int32_t car) const override { return valid(car) ? cars[car].speed : 0.0f; }
    bool isInContact(int32_t car) const override { return valid(car) && cars[car].contact; }
    bool isDrifting(int32_t car) const override { return valid(car) && cars[car].drifting; }
    bool hasHud(int32_t car) const override { return valid(car) && cars[car].hud; }
    bool isRacing(int32_t car) const override { return valid(car) && cars[car].racing; }
    // A car's rank is its first index in ranking, and -1 when it isn't listed; rankedCar does the
    // reverse with a range check.
    int32_t rank(int32_t car) const override {
        for (size_t i = 0; i < ranking.size(); ++i)
            if (ranking[i] == car) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t rankedCar(int32_t position) const override {
        return position >= 0 && static_cast<size_t>(position) < ranking.size() ? ranking[position] : -1;
    }
    int32_t ghostCount() const override { return ghosts; }

    void setResult(int32_t car, float value, bool flag) override {
        // std::to_string prints six decimals, so car 0 with 1.5 logs "result 0 1.500000"; flag is
        // not logged.
        log.push_back("result " + std::to_string(car) + " " + std::to_string(value));
    }
    void setVisible(int32_t car, bool on) override { log.push_back("visible " + std::to_string(car) + (on ? " 1" : " 0")); }
    // Only the car is logged; duration and delay are dropped, as are the on flags and values of
    // the calls below.
    void forceToStop(int32_t car, float duration, float delay) override { log.push_back("forceToStop " + std::to_string(car)); }
    bool isForcedStopDone(int32_t car) const override { return valid(car) && cars[car].stopDone; }
    void setSkidOut(int32_t car, bool on) override { log.push_back("skidOut " + std::to_string(car)); }
    void wipeOut(int32_t car) override { log.push_back("wipeOut " + std::to_string(car)); }
    void requestReset(int32_t car, bool on) override { log.push_back("requestReset " + std::to_string(car)); }
    void clearAutoRecover(int32_t car) override { log.push_back("clearAutoRecover " + std::to_string(car)); }
    void disableThrottle(int32_t car) override { log.push_back("disableThrottle " + std::to_string(car)); }
    void clearMagic(int32_t car) override { log.push_back("clearMagic " + std::to_string(car)); }
    bool hasStats(int32_t car) const override { return valid(car) && cars[car].stats; }
    int32_t eliminationPosition(int32_t car) const override { return valid(car) ? cars[car].eliminationPosition : -1; }
    void setEliminationPosition(int32_t car, int32_t p) override {
        cars[car].eliminationPosition = p;
        log.push_back("eliminationPosition " + std::to_string(car) + " " + std::to_string(p));
    }
    // Accumulates without logging, so tests read speedCheck rather than log.
    void addSpeedCheck(int32_t car, float mph) override { cars[car].speedCheck += mph; }
    void setGhostMultiplier(int32_t ghost, float value) override { log.push_back("ghostMultiplier " + std::to_string(ghost)); }
    bool firstLocalTransform(elMatrix43& out) const override {
        const int32_t c = firstLocalCar();
        if (c < 0) return false;
        out = cars[c].transform;
        return true;
    }

    void setRaceEnded() override { raceEnded = true; }
    void setRaceFinished() override { finished = true; }
    bool isLive() const override { return live; }
    float countdownClock() const override { return countdown; }
    float raceClock() const override { return clock; }
    void setEndRaceCountdown(float s) override { endRaceCountdown = s; }
    // Logged with six decimals, e.g. a bonus of 5 gives "timeBonus 5.000000".
    void addTimeBonus(float s) override { log.push_back("timeBonus " + std::to_string(s)); }
    void clearRestart() override { restartCleared = true; }

    uint32_t lapCount() const override { return laps; }
    std::string eventName() const override { return event; }
    int32_t eventType() const override { return type; }
    int32_t driverColour() const override { return colour; }
    float timeReward() const override { return reward; }

    // With hasPath on, a point's distance along the track is its z, so (3, 0, 250) lies 250 along
    // the path.
    bool trackDistance(const elVec3& p, float& d) const override {
        if (!hasPath) return false;
        d = p.z;  // a straight path along +Z
        return true;
    }
    float pathLength() const override { return path; }
    float startDistance() const override { return 0.0f; }

    void scoreMessage(int32_t message, float value, int32_t car) override {
        log.push_back("score " + std::to_string(message) + " " + std::to_string(car));
    }
    void addMessageScore(int32_t car, int32_t message, int32_t points, int32_t flag, int32_t count) override {
        log.push_back("messageScore " + std::to_string(message) + " " + std::to_string(points));
    }
    // The same answer for every message, and every message has priority 1.
    bool messageAllowed(int32_t message) const override { return messagesAllowed; }
    int32_t messagePriority(int32_t message) const override { return 1; }

    bool groundRay(const elVec3& from, const elVec3& to, elVec3& point, elVec3& normal) const override {
        // A hit needs a segment that starts at or above groundHeight and ends at or below it.
        if (!hasGround || from.y < groundHeight || to.y > groundHeight) return false;
        // The hit lies straight under the start: from (2, 5, 9) to (2, -5, 9) over height 0 gives
        // (2, 0, 9).
        point = elVec3(from.x, groundHeight, from.z);
        normal = groundNormal;
        return true;
    }
    float modelNodeWidth(const char* model, const char* node) const override { return nodeWidth; }
    void loadSound(const char* name) override { loaded.push_back(name); }
    void playSound(const char* name, float volume, float pitch, float channelVolume) override {
        log.push_back(std::string("sound ") + name);
    }
    bool startLoopSound(const char* entry) override {
        // Without hasDroneEntry the loop fails to start and nothing is logged.
        if (!hasDroneEntry) return false;
        log.push_back(std::string("loop ") + entry);
        return true;
    }
    void placeLoopSound(const char* entry, const elVec3& position) override { ++loopPlacements; }
    void stopLoopSound(const char* entry) override { log.push_back(std::string("stop ") + entry); }
    // Returns a reference, so the caller can advance word in place; it starts at 12345.
    uint32_t& randomWord() override { return word; }

    // The small kinds' calls.
    void setAirCircle(int32_t car, bool inside, float grace) override {
        inCircle = inside;
        circleGrace = grace;
    }
    // Indexed by car & 3, so car 5 changes slot 1.
    void changeBloomCount(int32_t car, int32_t delta) override { bloomCount[car & 3] += delta; }
    void enterDeathPlane(int32_t car) override { log.push_back("deathPlane " + std::to_string(car)); }
    void setFinishTimer(int32_t car, float s) override { log.push_back("finishTimer " + std::to_string(car)); }
    void setDragRaceFinished() override { dragRaceFinished = true; }
    bool showFinishCamera(int32_t car) override {
        // Refuses an unknown car or one without a camera view; only a shown camera is logged.
        if (!valid(car) || cars[car].view < 0) return false;
        log.push_back("finishCamera " + std::to_string(car));
        return true;
    }
    bool duelStopped() const override { return duelStop; }
    void setParachuteAllowed(int32_t car, bool on) override { parachuteAllowed = on; }
    void clearParachuteState(int32_t car) override { log.push_back("parachuteCleared " + std::to_string(car)); }
    int32_t buttonPromptState() const override { return prompt; }
    void setButtonPromptState(int32_t state) override { prompt = state; }
    std::string pendingScenePath() const override { return pendingScene; }
    void setPendingScenePath(const std::string& path) override { pendingScene = path; }
    void requestSnapshot(int32_t kind) override { log.push_back("snapshot " + std::to_string(kind)); }
    // Device d is pressed when bit d of pressed is set, e.g. pressed = 4 presses device 2; devices
    // outside 0 to 31 never are.
    bool actionPressed(int32_t device) const override { return device >= 0 && device < 32 && (pressed & (1u << device)); }
    void setReverb(bool on, float intensity) override {
        reverbOn = on;
        reverbIntensity = intensity;
        // Keeps only the last state and intensity, while reverbCalls counts every call.
        ++reverbCalls;
    }

    // State that the small trigger kinds set through their calls, for tests to read back.
    bool inCircle = false;
    float circleGrace = 0.0f;
    int32_t bloomCount[4] = {};
    bool dragRaceFinished = false;
    bool duelStop = false;
    bool parachuteAllowed = false;
    int32_t prompt = 0;
    std::string pendingScene;
    uint32_t pressed = 0;
    bool reverbOn = false;
    float reverbIntensity = 0.0f;
    int reverbCalls = 0;

    std::vector<Car> cars;
    std::vector<std::string> loaded;
    bool hasGround = false;
    float groundHeight = 0.0f;
    elVec3 groundNormal{0, 1, 0};
    float nodeWidth = 0.0f;
    bool hasDroneEntry = false;
    int loopPlacements = 0;
    // The value randomWord hands out by reference before any trigger changes it.
    uint32_t word = 12345;
    // Car numbers from first place down, read by rank and rankedCar.
    std::vector<int32_t> ranking;
    std::vector<std::string> log;
    int32_t views = 1;
    bool secondView = false;
    int32_t ghosts = 0;
    bool raceEnded = false;
    bool finished = false;
    bool live = false;
    bool restartCleared = false;
    // Returned as they stand by countdownClock and raceClock, with different values so a test can
    // tell which one was read.
    float countdown = 42.0f;
    float clock = 17.0f;
    // Stays -1 until setEndRaceCountdown is called.
    float endRaceCountdown = -1.0f;
    uint32_t laps = 1;
    std::string event;
    int32_t type = 0;
    int32_t colour = 0;
    float reward = 0.0f;
    bool hasPath = false;
    // Returned by pathLength whatever hasPath says.
    float path = 1000.0f;
    bool messagesAllowed = false;

private:
    // True for car numbers 0 up to cars.size() - 1; negative or larger numbers fail.
    bool valid(int32_t car) const { return car >= 0 && static_cast<size_t>(car) < cars.size(); }
};
