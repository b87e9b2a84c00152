#pragma once
// gaHUDItemMobileQEL2: turns a touch screen into local player 0's driving
// controls: a steering region on each side (both together: the handbrake), a
// brake region, a central drag area that serves as a trick stick, and in the
// air four trick buttons per side that slide in from the screen edges. A
// second scheme steers by tilting the device. Built only on a device with a
// touch screen.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/hud/huditem.h"
#include "game/hud/touch/touchregion.h"
#include "game/input/touchcontrols.h"

class elInputDeviceTouch;

class gaHUDItemMobileQEL2 : public gaHUDItem, public gaTouchRegionSet, public gaTouchControls {
public:
    enum Side : int32_t { SIDEID_Left = 0, SIDEID_Right = 1 };
    enum Scheme : int32_t { kSchemeNone = -1, kSchemeTouch = 0, kSchemeTilt = 1 };
    // The texture set of the panel's looks ("mobile_add" and "mobile_alpha").
    static constexpr const char* kTextureSet = "BE/HUD_Drift/HUD_Mobile2";
    // 16 and 99 degrees.
    static constexpr float kTiltFull = 0.2792527f;
    static constexpr float kTiltHandbrake = 1.7278760f;

    gaHUDItemMobileQEL2(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemMobileQEL2() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setActive(bool on) override;
    void setVisible(bool on) override { visible = on ? 1 : 0; }
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void layout() override {}

    void resetInput();
    void setScheme(int32_t s);
    // One step of the looks; true when the air state changed.
    bool updateLooks();
    void updateTilt();

    // gaTouchControls.
    void getSteer(elVec2& out) const override;
    bool isHandbrake() const override;
    bool getTrickDrag(elVec2& previous, elVec2& current, elVec2& start) const override;
    bool getTrickTap(bool& tap) const override;
    bool pauseTapped() const override { return multiTapPause != 0; }
    bool brakeHeld() const override { return m_brake_region.held(); }
    bool bothSidesHeld() const override { return m_steerRegion_touch[0].held() && m_steerRegion_touch[1].held(); }

    // The trick buttons' slide curves (one per button, left rows 1..4 then
    // right) and the two cross-fade curves, shared by every overlay.
    static inline elVec2 slideCurves[8][5] = {};
    static inline elVec2 leftCrossFade[2] = {{0.0f, 1.0f}, {1.0f, 1.0f}};
    static inline elVec2 rightCrossFade[2] = {{0.0f, 1.0f}, {1.0f, 1.0f}};

    int32_t previousScheme = kSchemeNone;
    int32_t scheme = kSchemeNone;
    elVec2 screenSize{0, 0};
    gaTouchRegion m_steerRegion_touch[2];
    gaTouchRegion m_CenterTrickControlRegion_air;
    gaTouchRegion m_Trick1Region_air[2];
    gaTouchRegion m_Trick2Region_air[2];
    gaTouchRegion m_Trick3Region_air[2];
    gaTouchRegion m_Trick4Region_air[2];
    gaTouchRegion m_steer_alt[2];
    gaTouchRegion m_brake_region;
    elTextureResource textureSet;
    int32_t preferredScheme = kSchemeTouch;
    // Whether local player `playerIndex` has a vehicle body to read the air state of.
    bool playerBody = false;
    float airFade = 0.0f;
    float leftHeldFade = 0.0f;
    float rightHeldFade = 0.0f;
    uint8_t airborne = 255;
    float tilt = 0.0f;

private:
    gaTouchRegion* trickRegion(int32_t row, int32_t side);
    bool tricksAllowed() const;
    bool readAirborne() const;
    elSSP<elVisual2d> makeSprite(const char* texture, const elVec2& uvMin, const elVec2& uvMax, int32_t anchor,
                                 bool additive, const elVec2& at);
    void placeRegions();
    static void releaseFully(gaTouchRegion& r);
    static void setLooksAlpha(gaTouchRegion& r, float a);
};
