// The title screen (state 4): the language's title image and a blinking "press
// confirm" line. Its first entry of a run builds nothing and passes once through
// the load/save state's save check; a confirm on any pad fades to black and goes
// to the driver select, binding the profile's keys and bringing the achievement
// flags up to date on the way out.
//
// Developer switches, read after the save check: PELMAR_START_STATE=<id> sends
// the first such entry to one of the states no screen opens; PELMAR_EVENT=<name>
// starts that event on every entry instead of showing the screen, and
// PELMAR_EVENT=hub:<colour> the hub of that driver colour.
#pragma once
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/base/state.h"
#include "game/ui/keyprompts.h"
#include "game/ui/visualcontroller.h"

class elUIScreen;
class gaView;

// The pending change of a front-end screen: through the load/save state or straight
// to a state, after the screen's fade.
struct gaPendingChange {
    uint8_t viaLoadSave = 1;
    int32_t loadSaveMode = 3;
    int32_t nextStateId = 51;
    uint8_t loadSaveFlag = 0;
    uint8_t makeNext = 0;
    int32_t loadSaveParameter = 5;
    uint8_t pending = 0;
    // Carries the change out: the load/save request or the state request.
    void perform();
};

class gaStartMenu : public gaState {
public:
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kPromptRow = 0.85f;
    static constexpr float kPadIconWidth = 70.0f;
    static constexpr float kKeyIconMargin = 20.0f;
    static constexpr size_t kPromptTextBytes = 24;
    static constexpr int32_t kPromptFont = 5;

    gaStartMenu();
    ~gaStartMenu() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaStartMenu"; }

    // The title image's texture set for a language index (0..16; others "us").
    static const char* titleSheet(int32_t language);
    // The event PELMAR_EVENT names, or null when unset or empty.
    // "hub:<colour>" starts the hub for that driver colour instead.
    static const char* developerEvent();
    static constexpr const char* kHubPrefix = "hub:";
    // The driver colour of a name (green, blue, yellow, red); -1 for any other.
    static int32_t hubColour(const char* name);
    // Sets the driver colour, sets the hub up for it and loads the hub.
    static void startHub(const char* colourName);
    // The state PELMAR_START_STATE names when it is one the switch accepts, else
    // kStateNone (a refused value is traced).
    static int32_t chosenStartState();
    // The state ids the start switch accepts.
    static bool isStartSwitchState(int32_t id);
    // Binds player 0's keyboard menu keys to the profile's control options and
    // brings the achievement flags up to date (the way out to the driver select).
    static void applyProfileKeysAndAchievements();

    // Set once the start switch was taken: only one entry obeys it.
    static inline bool startSwitchTaken = false;

    elSSP<elUIScreen> screen;
    // The game's view 0, where the pictures are drawn (the screen is on the UI view).
    elSSP<gaView> view;
    elVec2 screenSize{1280, 720};
    elSSP<elVisual2d> titleImage;
    // The language's title sheet, loaded while the screen shows.
    const char* loadedSheet = nullptr;
    gaPendingChange change;
    gaPressButtonPrompt prompt;
    gaPressButtonPrompt promptShadow;
    gaVisualController blink;
    float blinkHold = 0.0f;
    uint8_t saveChecked = 0;
    elSSP<elAudio> ambience;
    int32_t pendingFade = -1;

private:
    void buildPrompt(gaPressButtonPrompt& record, const elColour& colour, bool withSprite);
    void releaseVisuals();
    void setFixedLayout(bool on);
    bool runDeveloperSwitches();
    // Gives the screen PELMAR_START_STATE opens what its callers give it.
    static void prepareStartState(int32_t id);
};
