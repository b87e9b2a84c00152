#pragma once
// gaHUDItemMobile: an on-screen driving panel for a touch screen (or the
// mouse): a steering wheel whose knob the finger drags, two push buttons, a
// restart button and a button that switches to a mode where the lower screen
// corners are two large touch zones with a spinning indicator under each
// finger. It keeps a steering vector and a pressed flag per control; the only
// effect it has on the game by itself is the restart.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "game/hud/huditem.h"
#include "game/hud/touch/touchrect.h"

class elInputDevicePC;
class elInputDeviceTouch;

class gaHUDItemMobile : public gaHUDItem {
public:
    enum Mode : int32_t { wheelMode = 0, zoneMode = 1 };

    struct Control {
        int32_t pressed = 0;
        int32_t touch = -1;
    };

    // Wheel geometry in units of `scale`: the wheel centre from the wheel's
    // bottom-left corner, the grab and clamp radius and the knob's half size.
    static constexpr float kWheelCentre = 111.0f;
    static constexpr float kGrabRadius = 97.0f;
    static constexpr float kKnobHalf = 78.0f;

    gaHUDItemMobile(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemMobile() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void updateTransition() override { gaHUDItem::updateTransition(); }
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void layout() override;

    void setMode(int32_t m);

    elVec2 screenCentre{0, 0};
    elSSP<elVisual2d> wheelRingSprite;
    elSSP<elVisual2d> knobSprite;
    elSSP<elVisual2d> button1Sprite;
    elSSP<elVisual2d> button2Sprite;
    elSSP<elVisual2d> leftIndicatorSprite;
    elSSP<elVisual2d> rightIndicatorSprite;
    elSSP<elVisual2d> restartSprite;
    elSSP<elVisual2d> modeSprite;
    float scale = 1.0f;
    float knobAngle = 0.0f;
    float leftIndicatorAngle = 0.0f;
    float rightIndicatorAngle = 0.0f;
    elVec2 wheelPos{0, 0};
    elVec2 knobRestPos{0, 0};
    elVec2 button1Pos{0, 0};
    elVec2 button2Pos{0, 0};
    elVec2 restartPos{0, 0};
    elVec2 modePos{0, 0};
    elVec2 wheelAreaSize{0, 0};
    elVec2 button1Size{0, 0};
    elVec2 button2Size{0, 0};
    elVec2 restartSize{0, 0};
    elVec2 modeSize{0, 0};
    touchRect wheelArea, button1Area, button2Area, restartArea, modeArea, leftZone, rightZone;
    Control wheelGrab, button1, button2, restart, modeToggle;
    elVec2 steer{0, 0};
    int32_t mode = wheelMode;

private:
    elVec2 uiSize() const;
    elVec2 wheelCentre() const;
    bool canGrab(const elVec2& p) const;
    void drag(const elVec2& p);
    void knobLook(bool held);
    static void buttonLook(elVisual2d* v, bool pressed);
    void releaseControl(Control& c, elVisual2d* v);
    void toggleMode();
    void spin(elVisual2d* v, float& angle, const elVec2& pivot);
    void mouseWheel(elInputDevicePC& pc);
    void touchWheel(elInputDeviceTouch& touch);
    void mouseZones(elInputDevicePC& pc);
    void touchZones(elInputDeviceTouch& touch);
    void showPanel(bool on);
};
