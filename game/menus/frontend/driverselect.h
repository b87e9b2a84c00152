// The driver select (state 6): four driver models on a carousel, turned left or
// right; the selected driver's licence page (emblem, name tag, card, skull, stage
// bars, pips, points earned out of the points possible) flies out and back in for
// each new driver. Confirming fades to black, prepares the hub of that
// driver colour and reloads the front end for the vehicle select. A locked stunt
// button of a driver can be bought with tokens from here (driverpurchase.cpp).
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visual3d.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/base/state.h"
#include "game/menus/common/buttonpromptbar.h"
#include "game/menus/common/fixeduiscreen.h"
#include "game/menus/frontend/startmenu.h"

class elUIScreen;
class gaCameraAnimPath;
class gaView;

struct gaDriverDef {
    int32_t colourIndex;
    int32_t pipFrame;  // also the skull's frame
    int32_t emblemFrame;
    int32_t tagFrame;
    elColour colour;
    const char* model;
    // Idle, forward, reverse and accept, below the model folder.
    const char* anims[4];
    int32_t voiceOverEvent;
    const char* unlockItem;
};

struct gaDriverSlot {
    int32_t colourIndex = -1;
    elSSP<elVisual3d> model;
    elSSP<elAnimController> animator;
    int32_t animLayers[4] = {-1, -1, -1, -1};
    float animLengths[4] = {0, 0, 0, 0};  // frames
    uint8_t locked = 1;
    int32_t currentAnim = -1;
    elSSP<elVisual2d> pip;
};

// One per-view effect setting: its enabled byte and values.
template <int N>
struct gaViewEffect {
    uint8_t enabled;
    float values[N];
};

class gaDriverSelect : public gaState {
public:
    enum Phase : int32_t { kChoosing = 0, kAccepted = 1, kLeaving = 2, kFadingIn = 3, kFadingOut = 5 };
    enum Anim : int32_t { kIdle = 0, kForward = 1, kReverse = 2, kAccept = 3 };
    static constexpr int32_t kDrivers = 4;
    static constexpr int32_t kStages = 6;
    static constexpr float kStickThreshold = 0.25f;
    static constexpr float kVoiceDelay = 0.75f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kPipSpacing = 20.0f;
    static constexpr int32_t kUnselectedPip = 4;
    static constexpr const char* kModelFolder = "FE/driver_select_menu/drivers";
    // The positions and camera animations' names.
    static constexpr const char* kAnimFormat = "FE/driver_select_menu/%s";
    static constexpr const char* kBackgroundModel = "FE/driver_select_menu/driverSelectBG";
    static constexpr const char* kNodeNames[kDrivers] = {"greenNode", "blueNode", "yellowNode", "redNode"};
    static const gaDriverDef kDrivers_[kDrivers];

    gaDriverSelect();
    ~gaDriverSelect() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaDriverSelect"; }

    static const gaDriverDef& driverDef(int32_t index);
    // Starts an animation of a driver; false when it already plays it.
    bool playDriverAnim(int32_t driver, int32_t anim);
    void turn(bool right);
    void turnCarousel();
    void refreshLicence();
    // The purchase row follows the current driver's lock.
    void updatePurchasePrompts();
    // The purchase button: opens the confirm pop-up about the current driver's item.
    void purchase();
    // Back from the pop-up: pays and unlocks, or says how many tokens are missing.
    void finishPurchase();
    void showTokenPopup(const char* message, const char* secondLine, bool purchaseMode);
    // Each driver at its node of the positions animation at `positionsTime`; the
    // camera from the camera path, rolled.
    void placeDriversAndCamera();
    // The per-view effects, depth of field, tint and fog, every frame.
    void applyViewSettings();
    // The licence page flying out (x = transition) or in (x = 1 - transition).
    void layoutLicence(bool flyingOut);

    // The screen is on the UI view; the pips and the licence are drawn in the
    // game's view 0, which also shows the driver models (`sceneView`).
    elSSP<elUIScreen> screen;
    elSSP<gaView> view;
    elSSP<gaView> sceneView;
    elVec2 screenSize{1280, 720};
    float voDelay = 0.0f;
    float voPending = 0.0f;
    gaButtonPromptBar acceptBar;
    gaButtonPromptBar purchaseBar;
    float promptRowY = 648.0f;
    int32_t activatedItem = -1;
    gaDriverSlot drivers[kDrivers];
    elSSP<elVisual3d> background;
    elSSP<elVisual2d> emblem, tag, licenceBase, skull;
    elSSP<elVisual2d> stageBars[kStages];
    // Card, skull, six bars and three texts.
    elVec2 layoutPositions[11] = {};
    float targetAngle = 0.0f;
    float currentAngle = 0.0f;
    int32_t previousDriver = 3;
    int32_t currentDriver = 0;
    elSSP<elUIItemText> pointsText, maxPointsText, awardsText;
    elSSP<elUIItemText> purchasePressText, purchaseText;
    // The bars' fractions (0 for a stage with nothing to earn).
    float stageFractions[kStages] = {};
    int32_t phase = kFadingIn;
    float spin = 0.0f;
    float transition = 0.0f;
    uint8_t transitionOut = 0;
    uint8_t nearTarget = 0;
    uint8_t stickLeftHeld = 0, stickRightHeld = 0;
    elAnimationResource positionsAnim;
    float positionsLength = 0.0f;
    elAnimationResource cameraAnim;
    int32_t driverNodes[kDrivers] = {-1, -1, -1, -1};
    std::unique_ptr<gaCameraAnimPath> cameraPath;
    float enterFocus[3] = {3.1194329f, 0.019433022f, 4.269433f};
    float positionsTime = 0.0f;
    gaViewEffect<3> effectA{0, {8.0f, 1.0f, 1.0f}};
    gaViewEffect<4> effectB{0, {0.03f, 0.36f, 0.07f, 0.33f}};
    gaViewEffect<6> depthOfField{1, {1.5f, 0.1f, 2.5f, 0.8f, 4.0f, 0.3f}};
    int32_t purchaseDriver = 0;
    gaPendingChange change;
    // The HUD set of the event's driver colour, loaded by activate.
    elTextureResource driverColourTexture;
    // The load/save request of the leave was made.
    uint8_t leaveRequested = 0;
    // Voice-over events triggered (a test reads them).
    int32_t voiceOversPlayed = 0;
    // On from the build on enter to the leave: the prompts and the licence page
    // are laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;

private:
    void buildScreen();
    void buildDrivers();
    void setUpStage();
    // Every driver's idle, each from a random time of it.
    void startIdles();
    void switchDepthOfField(bool on);
    // The driver's forward, reverse or accept animation has not reached its end.
    bool moveStillPlaying(int32_t driver) const;
    void buildLicence();
    void releaseScreen();
    void releaseDrivers();
    void releaseLicence();
    void triggerVoiceOver();
};
