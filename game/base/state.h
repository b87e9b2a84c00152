// A screen or race mode of the game: an object with a fixed id in the state manager's
// table. The manager calls enter and exit around a change and update once per sub-step
// while the state is current.
#pragma once
#include <cstdint>

class gaState {
public:
    // Loader-mask bits: activated when the front end loads (bit 0) or a level loads (bit 1).
    static constexpr int32_t kFrontEnd = 1;
    static constexpr int32_t kInLevel = 2;
    static constexpr int32_t kAllLoaders = -1;

    gaState(int32_t id, int32_t loaderMask) : id(id), loaderMask(loaderMask) {}
    virtual ~gaState() = default;
    gaState(const gaState&) = delete;
    gaState& operator=(const gaState&) = delete;

    // Sets the active flag; the value is ignored.
    virtual void activate(int32_t value) { active = 1; }
    // The state becomes current; previousId is the state that was current (51: none).
    virtual void enter(int32_t previousId) {}
    virtual void update() = 0;
    // Another state (nextId) is about to be entered.
    virtual void exit(int32_t nextId) {}
    virtual void deactivate(int32_t value) { active = 0; }
    // The platform asks the game to suspend.
    virtual void onSystemPause() {}
    // The class name, for traces.
    virtual const char* className() const = 0;

    int32_t id;
    int32_t loaderMask;
    uint8_t active = 0;
    uint8_t flag = 0;
};
