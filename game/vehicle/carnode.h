#pragma once
// gaCarNode: the node callback of a car's body visual. Built from the car's
// node model, it classifies the vehicle into a vehicle kind (written into the
// owning player), measures wheel, fork, hand and box positions, and collects
// the named matrices, pivots, ground points and exhaust frames. When the body
// visual's context binds the drawn model, every node takes its role (wheel,
// caliper, engine, fan, shock, fork, damage piece, glow) by its name; every
// frame the node edits rewrite those nodes (carnodeupdate.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/matrix43.h"
#include "engine/core/token.h"
#include "engine/core/vec.h"
#include "engine/visual/visualcallbacks.h"

class elVisual3d;
class gaCar;
class gaCarOwner;

class gaCarNode : public elVisual3dNodeCallback {
public:
    struct Wheel {
        int32_t node = -1;
        int32_t glowNode = -1;
        elMatrix43 matrix;
        elMatrix43 bindMatrix;
        elMatrix43 restMatrix;
        elMatrix43 caliperMatrix;
        elMatrix43 lastMatrix;
        float size = 1.0f;
        float travel = 0.0f;
        uint8_t visible = 1;
    };
    struct NodeRole {
        int32_t damagePiece = -1;
        int32_t wheel = -1;
        int32_t glowWheel = -1;
        int32_t node = 0;
    };
    struct Fan {
        int32_t node = -1;
        float angle = 0.0f;
        float runTimer = 0.0f;
        float spin = 0.0f;
        float spinDelay = 0.0f;
        float holdTime = 0.0f;
        float maxSpin = 2.5f;
        float fastSpeed = 0.0f;
        float slowSpeed = 0.0f;
        int32_t glowNode = -1;
        int32_t glowGlowNode = -1;
    };
    struct NamedMatrix {
        elMatrix43 matrix;
        std::string name;
    };
    struct Pivot {
        elVec3 position;
        std::string name;
    };
    struct GroundPoint {
        float kickTimer = 0.0f, sparkTimer = 0.0f;
        int32_t bumperPiece = -1;
        elVec3 position;
    };
    // A piece of the body that can come loose; the damage code moves it.
    struct DamagePiece {
        int32_t node = -1;
        int32_t parent = -1;  // piece index of the parent piece, -1 none
        int32_t damagedNode = -1;
        uint8_t loose = 0;
        int32_t mode = 0;  // 1 hinged, 2 free
        elVec3 pivot;
        elVec3 hingeAxis{1, 0, 0};
        float angle = 0.0f;
        float slide = 0.0f;
        elMatrix43 matrix;
    };

    // Part nodes (indices into m_part), in the record's order.
    enum Part {
        kUpperForks, kLowerForks, kSwingarm, kUpperForksL, kUpperForksR, kLowerForksL, kLowerForksR, kMudFlap,
        kShockRear, kFrontFace, kFrontFaceDamage, kFrontFender, kFrontFenderDamage,
        kShadowLowerForks, kShadowUpperForks, kShadowUpperForksL, kShadowUpperForksR, kShadowLowerForksL,
        kShadowLowerForksR, kShadowWheelFrontL, kShadowWheelFrontR, kShadowWheelFront, kShadowWheelRearL,
        kPartCount
    };
    // Suspension and engine nodes.
    enum Susp {
        kShockRL, kShockRR, kShockFL, kShockFR, kSpindleL, kSpindleR, kSwingFrontL, kSwingFrontR, kControlFrontL,
        kControlFrontR, kSwingRear, kSwingRearL, kSwingRearR, kSuslinkL, kSuslinkR, kAxleL, kAxleR, kAxleFront,
        kAxleRear, kSwayFront, kSwayRearL, kSwayRearR, kStrapR, kStrapL, kCaliperL, kCaliperR, kEngine, kEngineR,
        kSuspCount
    };

    gaCarNode(const elModelResource& nodeModel, gaCarOwner* player, elVisual3d* bodyVisual, elVec3* boxCentre);
    ~gaCarNode() override;
    gaCarNode(const gaCarNode&) = delete;
    gaCarNode& operator=(const gaCarNode&) = delete;

    // --- node callback ---
    void setNodeMask(uint8_t* maskBytes, uint32_t count) override;
    void updateNodes(int32_t pass, elMatrix43* matrices, uint8_t* alphaBytes, uint32_t count) override;
    void updateAltNodes(int32_t pass, elMatrix43* matrices, uint8_t* alphaBytes, uint32_t count) override;
    void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                   uint32_t count, void* extra) override;
    void bindAltNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                      uint32_t count, void* extra) override;
    bool isActive() override { return true; }

    // Part-matrix slots 0..8 (the rider pose); the value sits beside slots 1 and 2.
    void setPartMatrix(int32_t slot, const elMatrix43& matrix, float value);
    const elMatrix43& partMatrix(int32_t slot) const { return m_partMatrix[slot]; }
    elMatrix43 getLeftWingPivot() const { return leftWingPivot; }
    elMatrix43 getRightWingPivot() const { return rightWingPivot; }
    bool findNamedMatrix(const char* name, elMatrix43& out) const;
    bool findPivot(const char* name, elVec3& out) const;
    // The car node holds no effect instances of its own.
    void releaseEffects() {}

    // --- per frame (carnodeupdate.cpp) ---
    void update(bool doDamage, bool throttleOn, float buildUp);
    void updateFan(Fan& fan, bool throttleOn);
    void getBodyTransform(elMatrix43& out) const;
    void reset();

    int32_t kind() const { return m_kind; }
    bool bikeLayout() const { return frontWheelLayout == 1 && rearWheelLayout == 1; }
    int32_t partNode(Part p) const { return m_part[p]; }
    int32_t suspNode(Susp s) const { return m_susp[s]; }
    const elMatrix43& bindMatrixOf(Part p) const { return m_bind[p]; }
    // The car whose opacity fades the nodes (set by the car).
    gaCar* car = nullptr;

    elVisual3d* bodyVisual = nullptr;
    std::vector<Wheel> wheels;
    elVec3 rearWheelPosition, frontWheelPosition;
    int32_t rearWheelLayout = -1, frontWheelLayout = -1;
    uint8_t lowerForksOnBody = 0;
    elVec3 driverMountPosition;
    int32_t handNode[2] = {-1, -1};  // left, right
    elMatrix43 handBind[2];
    gaCarOwner* player = nullptr;
    elVec3 driverPosition{0, 2, 0};
    elVec3 impactPoint;
    std::vector<elMatrix43> exhaustFrames;
    elVec3 boxCentreOfModel, boxCornerA, boxCornerB;
    uint8_t hasBoundingBox = 0;
    uint8_t showSmoke = 0, showFire = 0, piecesMoving = 0, maskDirty = 1;
    float wobbleTimer = 0.0f, wobble = 0.0f, wobblePrevious = 0.0f, impactStrength = 0.0f, engineShake = 0.0f;
    float throttleTime = 0.0f, glowLevel = 0.0f, glowRate = 0.0f;
    uint8_t glowRising = 0;
    std::vector<DamagePiece> damagePieces;
    std::vector<NodeRole> nodeRoles;
    std::vector<NamedMatrix> namedMatrices;
    std::vector<Pivot> pivots;
    std::vector<Fan> fans;
    uint32_t randomState = 0;
    GroundPoint groundPoints[2];
    int32_t lastGear = -1;
    int32_t caliperGlow[4] = {-1, -1, -1, -1};
    int32_t shadowWingDamage[2] = {-1, -1};
    elVec3 previousVelocity;
    elModelResource nodeModel;
    elMatrix43 leftWingPivot, rightWingPivot;
    float partValue[2] = {0, 0};  // beside part matrices 1 and 2

private:
    void measureWheels(bool front, const char* pairName, const char* singleName);
    void decideKind(const char* name);
    void measureParts();
    void collectNodes();
    bool query(const char* name, elVec3& translation, elVec3* a = nullptr, elVec3* b = nullptr) const;

    int32_t m_kind = 0;
    int32_t m_part[kPartCount];
    int32_t m_susp[kSuspCount];
    // Bind matrices (rotation from the drawn model, measured translation) of
    // the parts above, and the frames of the fenders and the rear shock.
    elMatrix43 m_bind[kPartCount];
    elMatrix43 m_partMatrix[9];
    // The node roles that hold a damage piece, in role order.
    std::vector<uint32_t> m_pieceRoles;
};
