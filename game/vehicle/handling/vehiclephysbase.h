#pragma once
// gaVehiclePhysBase: the physical body of a vehicle. A rigid body whose shape
// is the convex hull of the vehicle's collision model, with mass and inertia
// from the car parameters; it owns the vehicle's private car parameters,
// keeps the offset between the centre-of-mass frame and the model frame, and
// gives the default answers of the vehicle queries the handling model
// overrides. Only ever built as the base of gaVehiclePhys.

#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/names/token.h"
#include "engine/physics/gaphys.h"
#include "game/vehicle/handling/carparams.h"

class gaCar;
class gaVehicleOwner;

class gaVehiclePhysBase : public gaPhys {
public:
    gaVehiclePhysBase();
    ~gaVehiclePhysBase() override;

    // The body transform; the model transform follows it, moved by the
    // centre-of-mass offset (and turned by the drift grace angle).
    void storeTransform(const elMatrix43& m) override;
    void resetContactState() override;

    virtual const elMatrix43* getDescription() const { return &modelTransform; }
    virtual void setVehicleModel(const elName& model, gaCar* car) {}
    // End of every vehicle step: lowers the decaying level, draws the
    // reference box when asked.
    virtual void decay();
    virtual bool isMagicGripActive() const { return false; }
    virtual int32_t getGear() const { return 0; }
    virtual float getRpm() const { return 900.0f; }
    virtual float getEngineOutput() const { return 0.0f; }
    virtual bool isAccelerating() const { return false; }
    virtual bool isBraking() const { return false; }
    virtual float floatQuery() const { return 0.0f; }
    virtual bool isReversing() const { return forwardSpeed < -0.5f; }
    virtual void applyTrickInput(float x, float z, bool positive) {}

    // The body (centre-of-mass) transform that puts the model at m.
    elMatrix43 modelToBodyTransform(const elMatrix43& m) const;
    float getSlideAmount() const;
    // Shapes the body from the car's wheel offsets and the car parameters.
    void buildCollisionBody();
    // The car's front and rear wheel centres (model space, left wheels). An
    // axle the car has no wheel for (a zero offset, as a node model without
    // wheel nodes leaves it) takes the car record's initial geometry, so a
    // vehicle without its model set still stands on four wheels of radius 0.4.
    void wheelOffsets(elVec3& front, elVec3& rear) const;

    // The eight corners of a w x h x l box centred on the origin.
    static std::vector<elVec3> boxPoints(float w, float h, float l);

    elMatrix43 modelTransform;
    elVec3 centreOfMassOffset;  // model origin relative to the centre of mass, body axes
    elVec3 frontAxleRef;
    elVec3 rearAxleRef;
    gaCarParams carParams;
    gaCar* car = nullptr;
    gaVehicleOwner* owner = nullptr;
    float decayingLevel = 0.0f;
    float wheelSpinAngle = 0.0f;
    float lateralSpeed = 0.0f;
    float forwardSpeed = 0.0f;
    float driftValue = 0.0f;
    float wheelSpinLevel = 0.0f;
    float skidLevel = 0.0f;
    float gravityScale = 1.0f;
};
