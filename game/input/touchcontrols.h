#pragma once
// gaTouchControls: what the game input manager reads of an on-screen touch
// control panel each step to fill a player's control record.
#include "engine/core/math/vec.h"

class gaTouchControls {
public:
    virtual ~gaTouchControls() = default;

    // Steering in x (positive steers left), y 0.
    virtual void getSteer(elVec2& out) const = 0;
    virtual bool isHandbrake() const = 0;
    // The drag area's previous, current and first positions; false when the
    // panel has no active scheme.
    virtual bool getTrickDrag(elVec2& previous, elVec2& current, elVec2& start) const = 0;
    // While the drag area is held: true, with `tap` set when the finger is
    // still within 25 units of where it came down.
    virtual bool getTrickTap(bool& tap) const = 0;
    // Three fingers tapped together this step.
    virtual bool pauseTapped() const = 0;
    virtual bool brakeHeld() const = 0;
    // Both steering sides held together.
    virtual bool bothSidesHeld() const = 0;
};
