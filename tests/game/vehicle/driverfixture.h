#pragma once
// Doubles for the driver tests: a device that records animation loads, an
// owner with a fixed vehicle kind that shows its driver, and a rider whose
// layers have lengths so pose times wrap as in a loaded model.

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/visual/animation/animcontroller.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carfixture.h"

class DriverDevice : public CarModelDevice {
public:
    std::vector<std::string> animations;
    void loadAnimation(const elAnimationResource& token, bool) override {
        animations.push_back(token.isValid() ? token.c_str() : "");
    }
};

class DriverOwner : public TestCarOwner {
public:
    explicit DriverOwner(int32_t kind, bool show = true) : show(show) { this->kind = kind; }
    bool showsDriver() const override { return show; }
    // The node tree classifies the vehicle from its model; the tests fix the kind.
    void setVehicleKind(int32_t) override {}
    bool show;
};

struct DriverWorld {
    DriverDevice device;
    TestCarHost host;
    DriverWorld() { device.models["vehicles/quontel/nodes"] = carNodes(); }
    std::unique_ptr<gaCar> make(DriverOwner& owner, const char* id = "quontel", int32_t material = 7) {
        return std::make_unique<gaCar>(gaVehicleInfo{elName(id), 0, material}, &owner);
    }
};

inline bool sameText(const char* a, const std::string& b) { return a && strcasecmp(a, b.c_str()) == 0; }

// Every driver layer `frames` long, as if the animations were loaded.
inline void giveLayerLengths(gaCar& car, uint32_t frames) {
    if (!car.driverAnim) return;
    for (elAnimLayer& l : car.driverAnim->layers)
        if (l.blendLayer) l.blendLayer->length = frames;
}

// All four wheels touching the ground, or none.
inline void setTouching(gaCar& car, bool touching) {
    for (gaCarWheel& w : car.wheels) w.touching = touching ? 1 : 0;
}
