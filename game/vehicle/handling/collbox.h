#pragma once
// Car collision boxes: beside its physics body every player's vehicle
// carries a simple oriented box, sized from the car's body box, with a
// segment test and the contact fields the player's collision reactions
// read. gaCollManager keeps every box in one list and the boxes taking part
// in collisions in a second, active list.

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"

class gaPhys;
class gaVehicleOwner;

class gaColl {
public:
    gaColl() = default;
    // Leaves both of the manager's lists.
    virtual ~gaColl();
    gaColl(const gaColl&) = delete;
    gaColl& operator=(const gaColl&) = delete;

    virtual bool testSegment(const elVec3& from, const elVec3& to) const { return false; }
    virtual void clearContacts();
    virtual void deactivate();

    // Weight-divided sums; zero while the weight is 0.
    elVec3 meanContactPoint() const;
    elVec3 meanContactNormal() const;

    int32_t word0 = 0;
    int32_t word1 = 2;
    elVec3 vectorA, vectorB;
    elVec3 contactPointSum;
    elVec3 contactNormalSum;
    gaPhys* body = nullptr;
    int32_t word2 = 0;
    float contactWeight = 0.0f;
    int32_t hitCount = 0;
    uint8_t flag = 0;
    int32_t word3 = 0, word4 = 0;
    gaColl* otherBox = nullptr;
    float radius = 0.0f;
    uint8_t active = 0;
};

class gaCollBox : public gaColl {
public:
    gaCollBox(gaPhys* owner, const elVec3& halfExtents);
    // The separating-axis test of the segment against the box in the body's frame.
    bool testSegment(const elVec3& from, const elVec3& to) const override;

    int32_t boxWord = 0;
    elVec3 halfExtents;
    elVec3 initialHalfExtents;
};

class gaCollCar : public gaCollBox {
public:
    // Around the body of the player's vehicle; twice the size factor for a
    // local player.
    gaCollCar(gaVehicleOwner* owner, gaPhys* vehicleBody, const elVec3& halfExtents);
    void clearContacts() override;

    uint8_t carByte = 0;
    gaVehicleOwner* player = nullptr;
    int32_t carWord = 0;
    float sizeFactor = 1.0f;
    float carFloat = 0.0f;
};

class gaCollManager {
public:
    static gaCollManager* instance() { return s_instance; }
    static gaCollManager* createIfAbsent();
    static void destroy();

    void add(gaColl* box);
    // In or out of the active list; never twice in it.
    void setActive(gaColl* box, bool active);
    // Out of both lists (a box being destroyed).
    void forget(gaColl* box);

    std::vector<gaColl*> all;
    std::vector<gaColl*> activeList;

private:
    gaCollManager();
    static inline gaCollManager* s_instance = nullptr;
};

// The direction the box test prefers: the centre offset below a relative
// speed of 10, the relative velocity from 20, blended between.
elVec3 collPreferredDirection(const elVec3& centreOffset, const elVec3& relativeVelocity);

// Two oriented boxes (half extents, transforms with unit axes) against each
// other, with a height-dependent shrink; the contact point when asked.
bool intersectOrientedBoxes(const elVec3& halfA, const elVec3& halfB, const class elMatrix43& transformA,
                            const class elMatrix43& transformB, const elVec3& relativeVelocity, elVec3* outPoint);
