#include "game/menus/loading/loadinganimation.h"

#include <algorithm>

#include "engine/audio/audiomanager.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"

std::atomic<uint32_t> savingInProgress{0};
std::atomic<float> savingTextHold{0.0f};
std::atomic<float> minimumShowTime{0.0f};
std::atomic<float> loadingTextLevel{1.0f};
std::atomic<float> savingTextLevel{0.0f};
std::atomic<float> loadElapsed{0.0f};
std::atomic<float> loadExpected{0.0f};

namespace {

std::atomic<gaLoadSaveScreen::loadingAnimationDrift::ScreenUpdate> g_tutorialUpdate{nullptr};
std::atomic<gaLoadSaveScreen::loadingAnimationDrift::ItemHook> g_itemHook{nullptr};
std::atomic<void*> g_itemContext{nullptr};

void showLevel(gaLoadingItem* item, float level) {
    if (!item) return;
    item->alpha = level;
    item->visible = level > 0.0f ? 1 : 0;
}

// Moves a level toward its target by step; true once it is there.
bool approach(std::atomic<float>& level, float target, float step) {
    float now = level.load();
    if (now < target)
        now = std::min(target, now + step);
    else if (now > target)
        now = std::max(target, now - step);
    level.store(now);
    return now == target;
}

// Counts a timer the game thread may set at the same moment down by dt.
void countDown(std::atomic<float>& timer, float dt) {
    float now = timer.load();
    while (now > 0.0f && !timer.compare_exchange_weak(now, now - dt)) {
    }
}

}  // namespace

gaLoadSaveScreen::loadingAnimationDrift::loadingAnimationDrift() {
    for (float& v : values) v = 1.0f;
}

gaLoadSaveScreen::loadingAnimationDrift::~loadingAnimationDrift() = default;

void gaLoadSaveScreen::loadingAnimationDrift::setTutorialUpdate(ScreenUpdate update) {
    g_tutorialUpdate.store(update);
}

void gaLoadSaveScreen::loadingAnimationDrift::setItemHook(ItemHook hook, void* context) {
    // The context is in place before the hook that reads it, and the hook goes first.
    if (hook) {
        g_itemContext.store(context);
        g_itemHook.store(hook);
    } else {
        g_itemHook.store(nullptr);
        g_itemContext.store(nullptr);
    }
}

void gaLoadSaveScreen::loadingAnimationDrift::acknowledgePrompt() {
    promptAcknowledged.store(1);
    for (size_t r = kPromptPart0; r <= kPromptPart3; ++r)
        if (gaLoadingItem* part = item(static_cast<Role>(r))) part->visible = 0;
    if (gaLoadingItem* after = item(kAfterPrompt)) after->visible = 1;
}

void gaLoadSaveScreen::loadingAnimationDrift::serviceScreens(float frameTime) {
    std::unique_lock<std::mutex> lock(serviceLock, std::try_to_lock);
    if (!lock.owns_lock() || !blocking.load()) return;
    if (ScreenUpdate tutorial = g_tutorialUpdate.load()) tutorial(frameTime);
    if (gaSubtitle* subtitle = gaSubtitle::instance()) subtitle->update(frameTime);
}

void gaLoadSaveScreen::loadingAnimationDrift::beginBlocking() {
    std::lock_guard<std::mutex> lock(serviceLock);
    blocking.store(true);
}

void gaLoadSaveScreen::loadingAnimationDrift::endBlocking() {
    // Waits for a service pass of the render thread to end.
    std::lock_guard<std::mutex> lock(serviceLock);
    blocking.store(false);
}

void gaLoadSaveScreen::loadingAnimationDrift::service() {
    std::unique_lock<std::mutex> lock(serviceLock, std::try_to_lock);
    if (!lock.owns_lock() || !blocking.load()) return;
    // Without the update hooks: the level's sounds and voice lines read the level
    // and copy the game's counted views, which the game thread is making and
    // releasing in the blocked call; counts changed from two threads at once can
    // lose a change and free a view that is still in use.
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->update(false);
    elInputManager* input = elInputManager::instance();
    if (input) input->update();
    // The press-to-continue prompt.
    gaLoadingItem* first = item(kPromptPart0);
    if (first && first->visible && !promptAcknowledged.load()) {
        elInputDevice* device = input ? input->getDevice(0) : nullptr;
        if (device && (device->wasPressed(elButtonA) || device->hasPointerActivity())) acknowledgePrompt();
    }
}

void gaLoadSaveScreen::loadingAnimationDrift::fadeTexts(float dt, float step) {
    gaLoadingItem* loading = item(kLoadingText);
    gaLoadingItem* saving = item(kSavingText);
    if (savingInProgress.load() != 0 || savingTextHold.load() > 0.0f) {
        if (savingTextLevel.load() >= 1.0f) {
            countDown(savingTextHold, dt);
        } else {
            // Until the saving text is fully in, its hold starts over: a save
            // shorter than the cross-fade still shows it for the whole hold.
            savingTextHold.store(kSavingHold);
            if (approach(loadingTextLevel, 0.0f, step)) approach(savingTextLevel, 1.0f, step);
        }
    } else if (approach(savingTextLevel, 0.0f, step)) {
        approach(loadingTextLevel, 1.0f, step);
    }
    showLevel(loading, loadingTextLevel.load());
    showLevel(saving, savingTextLevel.load());
}

void gaLoadSaveScreen::loadingAnimationDrift::panBackground() {
    gaLoadingItem* background = item(kBackground);
    if (!background) return;
    const float expected = loadExpected.load();
    float progress = expected > 0.0f ? loadElapsed.load() / expected : 1.0f;
    progress = std::min(progress, 1.0f);
    const float start = progress * kPanShare;
    const float size = 1.0f - progress * kPanShare;
    if (background->windowStart[0] == start && background->windowStart[1] == start &&
        background->windowSize[0] == size && background->windowSize[1] == size)
        return;
    background->windowStart[0] = background->windowStart[1] = start;
    background->windowSize[0] = background->windowSize[1] = size;
    ++background->windowChanges;
}

void gaLoadSaveScreen::loadingAnimationDrift::render(uint32_t frames, float frameTime) {
    if (!active.load()) return;
    calls.fetch_add(1);
    const float dt = static_cast<float>(frames) * frameTime;
    // The loading sounds (spoken introductions) advance on this thread.
    if (elAudioManager* engineAudio = elAudioManager::instance()) engineAudio->updateLoadingSounds(dt);
    service();
    // A movie that has played out ends the prompt as the confirm press does.
    gaLoadingItem* first = item(kPromptPart0);
    if (movieFinished.load() && first && first->visible && !promptAcknowledged.load()) acknowledgePrompt();
    // The captions cross-fade over half a second of display time each, however
    // many display intervals a frame of this thread takes: a machine drawing the
    // page at 8 frames a second would otherwise hold the saving text at a faint
    // tint over the background for several seconds.
    fadeTexts(dt, 2.0f * dt);
    countDown(minimumShowTime, dt);
    if (gaLoadingItem* circle = item(kCircle)) {
        circleAngle -= kCircleStep;
        circle->rotation = circleAngle;
        circle->pivot[0] = circle->pivot[1] = 0.5f;
    }
    panBackground();
    serviceScreens(frameTime);
    loadElapsed.store(loadElapsed.load() + dt);
    if (ItemHook hook = g_itemHook.load()) hook(g_itemContext.load(), frameTime);
}
