// The loading screen's animation: run by the graphics device's loading
// renderer on its own thread, once per displayed frame, while the load/save
// state blocks the game thread in file work or a loader. It pans the
// background, spins the loading circle, cross-fades the loading and saving
// texts and watches the press-to-continue prompt.
//
// Shared with the game thread: the word-sized values below, each an atomic.
// The audio, input, tutorial and subtitle updates run only while the game thread is
// inside one of the flow's blocking calls, under a lock the flow takes when it
// enters and leaves such a call, so they never run beside the game thread's own
// updates of the same managers.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "game/menus/loading/loadsavescreen.h"

// Set by the flow while it saves or creates the save file.
extern std::atomic<uint32_t> savingInProgress;
// Seconds the saving text stays up once fully shown.
extern std::atomic<float> savingTextHold;
// Seconds the flow still waits before it hands over.
extern std::atomic<float> minimumShowTime;
// Cross-fade levels 0..1 of the two texts.
extern std::atomic<float> loadingTextLevel;
extern std::atomic<float> savingTextLevel;
// Elapsed and expected loading time in seconds, for the background pan.
extern std::atomic<float> loadElapsed;
extern std::atomic<float> loadExpected;

// One item of the loading screen as the animation sees it.
struct gaLoadingItem {
    uint8_t visible = 1;
    float alpha = 1.0f;
    // Radians about the pivot (fractions of the item's size).
    float rotation = 0.0f;
    float pivot[2] = {0.0f, 0.0f};
    // The texture window: start and size in both directions.
    float windowStart[2] = {0.0f, 0.0f};
    float windowSize[2] = {1.0f, 1.0f};
    // Counts the changes of the texture window (the visual is rebuilt on each).
    uint32_t windowChanges = 0;
};

class gaLoadSaveScreen::loadingAnimationDrift : public elGraphicsDevice::asyncRenderCallback {
public:
    // Positions in items; a missing item (null or beyond the array) is skipped.
    enum Role : size_t {
        kBackground = 0,
        kLoadingText,
        kSavingText,
        kPromptPart0,
        kPromptPart1,
        kPromptPart2,
        kPromptPart3,
        kAfterPrompt,
        kCircle,
        kRoles
    };
    static constexpr float kCircleStep = 0.08726647f;
    static constexpr float kSavingHold = 3.0f;
    // The background drifts by a fifth of its size over the expected time.
    static constexpr float kPanShare = 0.2f;

    loadingAnimationDrift();
    ~loadingAnimationDrift() override;

    void render(uint32_t frames, float frameTime) override;

    // The tutorial pages' per-frame update (frame seconds). The tutorial
    // manager installs it while its pages exist and clears it when it
    // releases them; none is installed until the menus provide one.
    using ScreenUpdate = void (*)(float frameTime);
    static void setTutorialUpdate(ScreenUpdate update);
    // Copies the items onto the loading page's visuals after each render call; the
    // page installs it while it exists (context: the page).
    using ItemHook = void (*)(void* context, float frameTime);
    static void setItemHook(ItemHook hook, void* context);

    // Called by the game thread around each blocking call of the flow.
    void beginBlocking();
    void endBlocking();
    bool isBlocking() const { return blocking.load(); }

    gaLoadingItem* item(Role role) const { return role < items.size() ? items[role] : nullptr; }

    float values[8];
    float circleAngle = 0.0f;
    float zeroed[3] = {};
    // Filled by the loading-screen builder; the items belong to the screen.
    std::vector<gaLoadingItem*> items;
    // The press-to-continue prompt was answered.
    std::atomic<uint8_t> promptAcknowledged{0};
    // The loading page's movie has played out: taken like the confirm press.
    std::atomic<uint8_t> movieFinished{0};
    // Calls of render, for tests and traces.
    std::atomic<uint32_t> calls{0};
    // Cleared at the hand-over: a late call changes nothing.
    std::atomic<uint8_t> active{1};

private:
    void service();
    // The tutorial and subtitle updates, with the same lock and condition as
    // the audio and input updates.
    void serviceScreens(float frameTime);
    void fadeTexts(float dt, float step);
    void panBackground();
    void acknowledgePrompt();

    std::mutex serviceLock;
    std::atomic<bool> blocking{false};
};
