#pragma once
// gaCarNode: the node callback of a car's body visual. Built from the car's
// node model, it classifies the vehicle into a vehicle kind (written into the
// owning player), measures wheel, fork, hand and box positions, and collects
// the named matrices, pivots, ground points and exhaust frames. When the body
// visual's context binds the drawn model, every node takes its role (wheel,
// caliper, engine, fan, shock, fork, damage piece, glow) by its name; every
// frame the node edits rewrite those nodes (carnodeupdate.cpp).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "engine/physics/gaphys.h"
#include "engine/visual/visualcallbacks.h"
#include "game/vehicle/carsnapshots.h"

class elVisual3d;
class gaCar;
class gaCarOwner;
class gaCarSkeletal;
class gaVehiclePhys;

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
    // A piece of the body that can come loose: it hangs on a hinge, swings,
    // flies off on its own or, with a physics body, detaches into the world.
    struct DamagePiece {
        DamagePiece() = default;
        DamagePiece(DamagePiece&&) noexcept = default;
        DamagePiece& operator=(DamagePiece&&) noexcept = default;
        ~DamagePiece();
        // Takes the body out of the dynamics world and deletes it.
        void releaseBody();

        elMatrix43 matrix;
        elVec3 hingeAxis;   // in the node's frame; its length scales the swing
        elVec3 pushNormal;  // velocity changes along it swing the piece
        float slideOffset = 0.0f;
        float groundPlane[4] = {0, 0, 0, 0};
        elVec3 velocity, spinVector;
        elVec3 restPosition;  // model space; impacts are measured to it
        float minAngle = 0.0f, maxAngle = 0.0f, angle = 0.0f, angularSpeed = 0.0f;
        float swingGain = 0.0f, returnPull = 0.0f;
        std::unique_ptr<gaPhys> body;
        elMatrix43 bindMatrix, modelBindMatrix;
        elVec3 centreOffset;
        elVec3 kick;
        float kickStrength = 0.0f;
        float mass = 100.0f, density = 40.0f, friction = 3.0f;
        float maxDamage = 1.0f, damageRate = 0.0f, damage = 0.0f;
        int32_t node = -1;
        int32_t damagedNode = -1;
        int32_t parent = -1;  // drawn-model node while binding, then the parent piece's index
        int32_t mode = 0;     // 0 fixed, 1 hinged, 2 free
        uint8_t loose = 0, detached = 0, isGlass = 0;
        int32_t breakSound = -1;  // 0: the glass-break sound plays when it comes loose
        float colour[4] = {1, 1, 1, 1};
        elVec3 pivot;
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
    // The frame's node edits of pass 0..3 (updateNodes runs them unless a snapshot is shown).
    void editNodes(int32_t pass, elMatrix43* matrices, uint8_t* alphaBytes, uint32_t count);
    void update(bool doDamage, bool throttleOn, float buildUp);
    void updateFan(Fan& fan, bool throttleOn);
    void getBodyTransform(elMatrix43& out) const;
    void reset();

    // --- damage pieces (cardamageparts.cpp) ---
    // Stores an impact in the car body's space; the next damage update turns it into piece damage.
    void setImpact(const elVec3& point, float strength);
    void applyImpactToPieces(float radiusSquared);
    void loosenPiece(int32_t index);
    void detachPiece(DamagePiece& piece, const elVec3& push);
    void updateLoosePieces();
    void scrapeLoosePieces();
    void spawnImpactParticles();
    void spawnGlassParticles(const DamagePiece& piece);
    void settlePieces();
    void resetDamage();

    // --- damage update and skeleton (cardamage.cpp) ---
    void updateDamage();
    void setDamageLevel(float fraction, bool add);
    void applyImpactToSkeleton(const elVec3& point, float strength, float radiusSquared, float cap);
    float getAverageBoneDamage() const;
    void bindDamageSkeleton(const int32_t* nodeIndices, uint32_t count);
    void resetSkeletonDamage();

    int32_t kind() const { return m_kind; }
    bool bikeLayout() const { return frontWheelLayout == 1 && rearWheelLayout == 1; }
    int32_t partNode(Part p) const { return m_part[p]; }
    int32_t suspNode(Susp s) const { return m_susp[s]; }
    const elMatrix43& bindMatrixOf(Part p) const { return m_bind[p]; }
    // The car whose opacity fades the nodes (set by the car).
    gaCar* car = nullptr;
    // The race snapshots' record of this callback's poses (made on first use).
    std::unique_ptr<gaCarNodeSnapshot> snapshotNodes;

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
    // The damage skeleton the car built for the body (the body's skeleton only points to it), or null.
    std::unique_ptr<gaCarSkeletal> skeleton;
    // 1 without destructible scenery in the level when bound, else 0: it scales every piece's maximum.
    float damageFactor = 1.0f;
    int32_t bootPiece = -1, bonnetPiece = -1, wingPiece[2] = {-1, -1};

private:
    void createDamagePiece(const elModelNodeRecord* nodes, uint32_t count, uint32_t i, const int32_t* indices,
                           const elMatrix43* bindMatrices);
    void configureDamagePiece(const char* fullName, const elModelNodeRecord* nodes, uint32_t count, int32_t index,
                              DamagePiece& piece, const char* prefix);
    void createPieceBody(DamagePiece& piece, const char* prefix, const char* fullName);
    void swingPiece(const elVec3& dv, DamagePiece& piece, float dt, gaVehiclePhys* v);
    void moveFreePiece(DamagePiece& piece, float dt);
    gaVehiclePhys* handlingBody() const;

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
