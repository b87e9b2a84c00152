// Doubles for the cameras' view of the game: a scripted player (car standing
// or moving, crash state, vehicle facts) and a game flow whose frame times,
// profiles, buttons, views and animations the test sets.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"

// Each getter returns the public field of the same name unchanged, so a test scripts the car by
// assigning fields between frames. None of the getters computes anything from the others; for
// instance, speed is not derived from velocity.
class FakeCameraPlayer : public gaCameraPlayer {
public:
    elMatrix43 transform;
    elVec3 velocity;
    float speed = 0.0f;
    bool local = true;
    std::string vehicleId = "testcar";
    int32_t identity = 0;
    bool contact = true;
    int32_t wheels = 4;
    bool reversing = false;
    bool magic = false;
    elVec3 groundNormal{0, 1, 0};
    int32_t state = 0;
    float handOver = 0.0f;
    bool accelerator = false, brake = false;
    // Both start at -1 and are passed through as set, so a crash exists only once a test writes
    // these fields.
    float crashTime = -1.0f;
    int32_t crashNode = -1;
    bool wrecked = false;
    bool activeState = true;
    // The box size is returned by getBoxSize as given: 2 wide, 1.5 high and 4.5 long unless the
    // test changes it.
    elVec3 boxSize{2.0f, 1.5f, 4.5f};

    // Moves the car along its velocity, the way a race step would.
    void advance(float dt) { transform.row[3] += velocity * dt; }

    bool isLocal() override { return local; }
    elMatrix43 getTransform() override { return transform; }
    // Points into vehicleId's own buffer, so assigning a new id can leave a pointer fetched
    // earlier dangling.
    const char* getVehicleId() override { return vehicleId.c_str(); }
    float getSpeed() override { return speed; }
    elVec3 getVelocity() override { return velocity; }
    elVec3 getBoxSize() override { return boxSize; }
    int32_t getVehicleIdentity() override { return identity; }
    bool hasGroundContact() override { return contact; }
    bool isReversing() override { return reversing; }
    bool isOnMagicSurface() override { return magic; }
    elVec3 getGroundNormal() override { return groundNormal; }
    int32_t getWheelsOnGround() override { return wheels; }
    int32_t getVehicleState() override { return state; }
    float getHandOverValue() override { return handOver; }
    bool isAcceleratorHeld() override { return accelerator; }
    bool isBrakeHeld() override { return brake; }
    float getCrashTime() override { return crashTime; }
    int32_t getCrashNode() override { return crashNode; }
    bool isWrecked() override { return wrecked; }
    bool isInActiveState() override { return activeState; }
};

// An animation made of per-node functions of the frame.
struct FakeAnimation {
    // The frame count drives both the length getAnimationInfo reports and the wrap or clamp in
    // sampleAnimationNode.
    int32_t frames = 0;
    std::vector<std::string> nodes;
    // Indexed by node number, in step with nodes. A node without an entry here samples as a
    // value-initialised matrix.
    std::vector<std::function<elMatrix43(float)>> sample;
};

class FakeCameraFlow : public gaCameraFlow {
public:
    // Calls the base's install with itself as soon as it is built. The destructor adds nothing
    // beyond the default.
    FakeCameraFlow() { install(this); }
    ~FakeCameraFlow() override = default;

    // One frame of dt seconds at the current time scale.
    void setFrame(float dt) {
        // The old scaled time must be saved before it is overwritten. For example, with timeScale
        // 0.5, setFrame(1/30) gives a scaled time of 1/60, and the next call moves that 1/60 into
        // previousScaledFrameTime.
        previousScaledFrameTime = scaledFrameTime;
        unscaledFrameTime = dt;
        updateFrameTime = dt;
        scaledFrameTime = dt * timeScale;
    }

    // The getters read these maps through operator[], which inserts a default. An index never set
    // therefore reads as not in use and mode 0.
    std::map<int32_t, bool> profileInUse;
    std::map<int32_t, int32_t> profileMode;
    // Counts every setProfileCameraMode call, including one that writes the mode already stored.
    int32_t modeWrites = 0;
    std::map<int32_t, bool> buttonPressed;
    // An index without addView reads back an empty pointer from getGameView.
    std::map<int32_t, elSSP<elViewport>> views;
    // A game view of its own for a player index, with its camera.
    elCamera& addView(int32_t p) {
        // Calling addView again for the same index replaces the earlier view with a new one.
        views[p] = elSSP<elViewport>(new elViewport("game", 0, 8, p, 0));
        return *views[p]->camera;
    }
    std::map<std::string, FakeAnimation> animations;
    float fadeLevel = 0.0f;
    int32_t fadeWrites = 0;
    struct Dof {
        bool on = false;
        float focal = 0, nearRange = 0, farRange = 0;
        int32_t writes = 0;
    } dof;
    int32_t levelDofSwitches = 0;
    bool prompt = false;
    // drawRandom returns the current value and then increments it, so the draws are 12345, 12346
    // and so on, the same on every run.
    uint32_t nextRandom = 12345u;

    uint32_t drawRandom() override { return nextRandom++; }
    bool isProfileInUse(int32_t p) override { return profileInUse[p]; }
    int32_t getProfileCameraMode(int32_t p) override { return profileMode[p]; }
    void setProfileCameraMode(int32_t p, int32_t mode) override {
        ++modeWrites;
        profileMode[p] = mode;
    }
    bool isCameraButtonPressed(int32_t p) override { return buttonPressed[p]; }
    elSSP<elViewport> getGameView(int32_t p) override { return views[p]; }

    bool animationExists(const char* name) override { return animations.count(name) != 0; }
    bool getAnimationInfo(const char* name, int32_t& frames, float& seconds,
                          std::vector<std::string>& nodes) override {
        auto it = animations.find(name);
        if (it == animations.end()) return false;
        frames = it->second.frames;
        // Seconds assume 30 frames per second, so an animation of 45 frames reports 1.5 seconds.
        seconds = float(frames) / 30.0f;
        nodes = it->second.nodes;
        return true;
    }
    elMatrix43 sampleAnimationNode(const char* name, int32_t node, float frame, bool loop) override {
        auto it = animations.find(name);
        // An unknown name, or a node outside sample, yields a value-initialised matrix rather than
        // a call.
        if (it == animations.end() || node < 0 || node >= int32_t(it->second.sample.size())) return {};
        const float n = float(it->second.frames);
        // With zero frames the frame passes through unchanged; this guard also keeps the wrap loop
        // from running forever.
        if (n > 0) {
            // Looping wraps by repeated subtraction: with 30 frames, 65 becomes 35 and then 5.
            // Otherwise the frame clamps to the last one, so 40 becomes 29. A negative frame is
            // left as it is on both paths.
            if (loop)
                while (frame >= n) frame -= n;
            else if (frame > n - 1)
                frame = n - 1;
        }
        return it->second.sample[size_t(node)](frame);
    }
    void setPathFade(float level) override {
        fadeLevel = level;
        ++fadeWrites;
    }
    // Only the first four arguments are kept; the last three floats are ignored, and each call
    // adds one to writes.
    void setPathDepthOfField(bool on, float focal, float nearRange, float farRange, float, float, float) override {
        dof.on = on;
        dof.focal = focal;
        dof.nearRange = nearRange;
        dof.farRange = farRange;
        ++dof.writes;
    }
    // The argument is dropped; only the number of switches is recorded.
    void switchLevelDepthOfField(bool) override { ++levelDofSwitches; }
    void showCountdownPrompt(bool on) override { prompt = on; }
};
