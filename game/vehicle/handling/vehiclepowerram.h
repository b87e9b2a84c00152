#pragma once
// gaVehiclePowerRam: a kinematic box carried in front of a vehicle in the
// push events, so that it rams what the vehicle drives into.

#include "engine/physics/gaphys.h"

class gaVehiclePowerRam : public gaPhys {
public:
    gaVehiclePowerRam() : gaPhys(0, "gaVehiclePowerRam") {}
    // The body transform is the vehicle's moved by the offset along its own axes.
    void storeTransform(const elMatrix43& m) override {
        elMatrix43 t = m;
        t.translateLocal(offset);
        m_transform = t;
    }

    elVec3 offset;  // body axes
};
