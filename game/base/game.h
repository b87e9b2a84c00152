// The game object: the one implementation of the engine's game interface. It owns the
// player views, the two random generators and the step-time globals, has every
// game-wide singleton created at initialisation and runs the state machine once per
// sub-step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/math/random.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual.h"
#include "game/base/gameview.h"

class gaGame : public elGame {
public:
    static constexpr int32_t kViewCount = 12;
    // The frame time is capped so that a long frame never runs one huge step.
    static constexpr float kMaxFrameSeconds = 0.1f;

    // Makes the game object once; the global pointer stays null when that fails.
    static gaGame* create();
    static gaGame* instance() { return s_self; }

    gaGame();
    ~gaGame() override;

    void init() override;
    void update(int32_t steps, float seconds) override;
    const char* getTitle() override { return "Pelmar"; }
    // The close answer: marks the game closing (later updates do nothing); never vetoes.
    bool onCloseRequest() override { return requestQuit(); }
    bool requestQuit();
    // Starts both random generators from a fixed seed in place of the counter
    // (unattended runs that must repeat exactly).
    void holdSeed(uint32_t value);
    // Sets the device time scale, but only with fewer than two local players.
    virtual void setTimeScale(float scale);

    // View index (0..11); empty when the slot holds no view.
    elSSP<gaView> getView(int32_t index) const;
    // The same view without taking a reference (per-item callers that only
    // read it while the game holds it); null when the slot is empty.
    gaView* viewAt(int32_t index) const {
        return index < 0 || index >= kViewCount ? nullptr : m_views[index].get();
    }
    elSSP<gaView> getOverlayView() const { return m_overlayView; }
    // (Re)creates the views for count players and the three optional views.
    void createViews(int32_t count, bool reflection, bool warp, bool glow);
    void releaseViews();
    void layoutViews(int32_t width, int32_t height);
    void addVisualToViews(elVisual* visual, bool alsoReflection);
    void removeVisualFromViews(elVisual* visual);
    // Re-sorts by render order (stable: equal orders keep their places) the visual
    // lists of every active player view, view 1, the overlay view and the second
    // extra viewport. Used after a track is loaded.
    void sortViewVisuals();
    // A visual a screen leaves shown in view 0 across states (slot 0 or 1; any other
    // slot is ignored). The game keeps a counted reference and adds it to view 0.
    void setHeldVisual(int32_t slot, elVisual* visual);
    elVisual* heldVisual(int32_t slot) const { return slot == 0 || slot == 1 ? m_held[slot].get() : nullptr; }
    // Removes both held visuals from view 0 and releases them.
    void releaseHeldVisuals();
    // Brings the reflection view in step with view 0 (done at the end of every update).
    void updateReflectionView();

    // The shared step generator word and the MT19937 generator.
    uint32_t randomWord = 0;
    elRandomMT randomMT;

    // The arguments of the latest update.
    int32_t lastSteps = 0;
    float lastFrameSeconds = 0.0f;
    uint32_t word = 1;
    // Grows by the step multiplier each sub-step; and the sub-steps run since start.
    float stepAccumulator = 0.0f;
    uint32_t subStepsRun = 0;
    uint32_t seed = 0;
    bool initialised = false;
    int32_t activeViewCount = 0;
    uint8_t reflectionWanted = 0;
    uint8_t warpWanted = 0;
    uint8_t glowWanted = 0;
    // Rewritten by the loaders at unload.
    float unloadValue = -1.0f;
    // Height of the horizontal mirror plane, set by the level environment.
    float reflectionHeight = 0.0f;
    // The script variable "Version" (empty when the script is missing).
    std::string version;
    uint32_t constructionTime = 0;
    bool closing = false;
    // The last valid frame time read from the device (1/60 until one was read).
    float lastValidFrameSeconds = 1.0f / 60.0f;

    // The level environment's reflection mode (0 planar mirror), or -1 while no level
    // environment exists; the level environment installs its query.
    static inline int32_t (*levelReflectionMode)() = nullptr;

    // What the game object asks of the areas above the ground floor. The flow
    // installs these at start-up (gaInstallFlowServices), before the game is
    // initialised.
    // Called with the game when it is made and with null when it goes: the
    // visible cars reach the game's views, event set-up and profile through the
    // host this installs.
    static inline void (*carHostFollows)(gaGame* game) = nullptr;
    // Makes the game-wide managers at initialisation, in their order. A game
    // initialised without it has none and says so.
    static inline void (*createManagers)() = nullptr;
    // Brings the progression's unlocks in line with the profile, once the
    // managers are made.
    static inline void (*refreshUnlocks)() = nullptr;
    // Every sub-step before the state machine: the online requests' pump.
    static inline void (*pumpOnline)() = nullptr;
    // Two player views side by side rather than one above the other: the
    // profile's split-screen choice (false without a profile).
    static inline bool (*splitSideBySide)() = nullptr;

private:
    elSSP<elVisual> m_held[2];

    // The device's frame time, capped, with a time of 0 or below replaced by the last
    // valid one (a division by it would give an infinite rate).
    float readFrameSeconds(bool cap);

    elSSP<gaView> m_views[kViewCount];
    elSSP<gaView> m_overlayView;
    elSSP<gaView> m_secondExtraView;
    std::vector<elVisual*> m_secondExtraVisuals;

    static inline gaGame* s_self = nullptr;
};
