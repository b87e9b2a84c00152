// The driver select (state 6): four drivers on a carousel, turned left or right;
// the selected driver's licence page (pips, points earned out of the points
// possible) follows the turn. Confirming fades to black, prepares the hub of that
// driver colour and reloads the front end for the vehicle select. A locked stunt
// button of a driver can be bought with tokens from here (driverpurchase.cpp).
#pragma once
#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/flow/state.h"
#include "game/menus/common/buttonpromptbar.h"
#include "game/menus/frontend/startmenu.h"

class elUIScreen;
class gaView;

struct gaDriverDef {
    int32_t colourIndex;
    int32_t pipFrame;
    elColour colour;
    const char* model;
    int32_t voiceOverEvent;
    const char* unlockItem;
};

struct gaDriverSlot {
    int32_t colourIndex = -1;
    uint8_t locked = 1;
    int32_t currentAnim = -1;
    elSSP<elVisual2d> pip;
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

    // The screen is on the UI view; the pips are drawn in the game's view 0.
    elSSP<elUIScreen> screen;
    elSSP<gaView> view;
    elVec2 screenSize{1280, 720};
    float voDelay = 0.0f;
    float voPending = 0.0f;
    gaButtonPromptBar acceptBar;
    gaButtonPromptBar purchaseBar;
    float promptRowY = 648.0f;
    int32_t activatedItem = -1;
    gaDriverSlot drivers[kDrivers];
    float targetAngle = 0.0f;
    float currentAngle = 0.0f;
    int32_t previousDriver = 3;
    int32_t currentDriver = 0;
    elSSP<elUIItemText> pointsText, maxPointsText, awardsText;
    elSSP<elUIItemText> purchasePressText, purchaseText;
    float stageBars[kStages] = {};
    int32_t phase = kFadingIn;
    float spin = 0.0f;
    float transition = 0.0f;
    uint8_t transitionOut = 0;
    uint8_t nearTarget = 0;
    uint8_t stickLeftHeld = 0, stickRightHeld = 0;
    float positionsLength = 0.0f;
    float positionsTime = 0.0f;
    int32_t purchaseDriver = 0;
    gaPendingChange change;
    // The HUD set of the event's driver colour, loaded by activate.
    elTextureResource driverColourTexture;
    // The load/save request of the leave was made.
    uint8_t leaveRequested = 0;
    // Voice-over events triggered (a test reads them).
    int32_t voiceOversPlayed = 0;

private:
    void buildScreen();
    void releaseScreen();
    void triggerVoiceOver();
};
