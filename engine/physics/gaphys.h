#pragma once
// gaPhys: the game's physics body and the base of every physical game object.
// Adds a per-step summary of the contacts received (impulse-weighted point and
// normal, total and strongest impulse and its partner) and kinematic moves
// that hand the library the velocities a transform change implies.

#include <cstdint>

#include "engine/physics/physbody.h"

// Raised by one before each physics world step of a game sub-step; bodies use
// it to tell game sub-steps apart.
extern int32_t gaPhysicsStepCounter;

// An object a game body may own; deleted with the body.
class gaPhysOwned {
public:
    virtual ~gaPhysOwned() = default;
};

class gaPhys : public elPhysBody {
public:
    gaPhys(int32_t kind, const char* name);
    ~gaPhys() override;

    // Teleport; with the flag, also a fresh contact summary.
    void resetTransform(const elMatrix43& m, bool resetContacts = false) override;
    // Kinematic move over the current sub-step (stepTimeScaled).
    void moveTo(const elMatrix43& m) override;
    void onContacts(const elPhysContactSet& contacts) override { accumulateContacts(contacts); }
    virtual void resetContactState();
    virtual bool contactFlag() const { return m_contactFlag; }
    // Needs a rigid body.
    virtual float speed() const;
    virtual elMatrix43* transformPointer() { return &m_transform; }
    virtual void getInverseTransform(elMatrix43& out) const;
    virtual void spare(int32_t, int32_t) {}

    // The step counter; the sums are cleared first when a new step began.
    int32_t clearContactsOnNewStep();
    void accumulateContacts(const elPhysContactSet& contacts);
    // Impulse-weighted contact point of this sub-step, or 0 without impulse.
    void getContactCentre(elVec3& out);

    elVec3 m_contactNormal{0, 1, 0};
    float m_contactNormalW = 0;
    gaPhysOwned* m_owned = nullptr;
    elVec3 m_weightedPointSum;
    elVec3 m_weightedNormalSum;
    float m_impulseSum = 0;
    float m_strongestImpulse = 0;
    elPhysBody* m_strongestPartner = nullptr;
    int32_t m_stepStamp = -1;
    int32_t m_resetCount = 0;
    bool m_contactFlag = false;
    bool m_secondFlag = false;
    uint8_t m_spareByte = 0;
    uint32_t m_spareWord = 0;
};
