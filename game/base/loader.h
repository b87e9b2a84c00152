// A loader: prepares views and device settings (begin), loads everything a part of the
// game needs (load) and releases it again (unload). The loader manager owns the two.
#pragma once
#include <atomic>
#include <cstdint>

class gaLoader {
public:
    // Loader ids.
    static constexpr int32_t kFrontEnd = 0;
    static constexpr int32_t kInGame = 1;
    // Stages.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kBegun = 1;
    static constexpr int32_t kLoaded = 2;

    explicit gaLoader(int32_t id) : id(id) {}
    virtual ~gaLoader() = default;

    virtual void begin() { stage = kBegun; }
    virtual void load() { stage = kLoaded; }
    virtual void unload() { stage = kIdle; }

    // Progress of a load for the loading screen's bar, read on the renderer thread:
    // steps done of the load's numbered steps.
    void resetProgress() {
        stepsDone.store(0);
        stepsTotal.store(0);
    }
    void beginSteps(int32_t total) {
        stepsDone.store(0);
        stepsTotal.store(total);
    }
    void stepDone() { stepsDone.fetch_add(1); }
    void finishSteps() { stepsDone.store(stepsTotal.load()); }

    int32_t id;
    int32_t stage = kIdle;
    std::atomic<int32_t> stepsDone{0};
    std::atomic<int32_t> stepsTotal{0};
};
