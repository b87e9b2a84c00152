// gaPropNodes: what a prop's model nodes mean by their names. A "collision_"
// node gives the prop its body, "_damage" nodes and the other named nodes are
// the pieces it breaks into, "_Particle" nodes mark particle spots and an
// "explosion" node holds the exploded look. The tree is the prop visual's node
// callback (which nodes are drawn, how opaque) and builds the prop's body shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/visual/visual3d.h"

class gaPhys;
class gaPropBase;
struct gaPropConfig;

// One node of a model as the tree reads it.
struct gaPropNodeInfo {
    std::string name;
    elMatrix43 matrix;
    int32_t index = 0;
};

// The body a node's bounds give: centre and extent in the node's frame, the mass
// and the inertia scale.
struct gaPropShape {
    elVec3 centre;
    elVec3 extent;
    float mass = 0.0f;
    elVec3 inertiaScale{1.0f, 1.0f, 1.0f};
};

// Mass and inertia of a node's box: the record's mass when it is 0 or more, else
// volume x density (a negative or unknown density counts as 1, so that the mass is
// never negative); "_sta" nodes are static (mass 0); narrow pieces (horizontal
// diagonal below 1.5) get more mass and y inertia. Extents are held above 0.001
// and the mass to a finite range, so no table value can hand the physics library
// a degenerate body.
gaPropShape gaComputePropShape(const elVec3& boundsA, const elVec3& boundsB, const char* nodeName, float recordMass,
                               float density);

// Case-insensitive containment and equality of node names.
bool gaNameContains(const char* text, const char* part);

class gaPropNodes : public elVisual3d::nodeCallback {
public:
    class DamagePiece : public elVisual3d::nodeCallback {
    public:
        DamagePiece() = default;
        ~DamagePiece() override;
        void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
        void bindNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
        bool isActive() override { return false; }

        int32_t node = -1;
        int32_t twinNode = -1;
        std::unique_ptr<gaPhys> body;
        elSSP<elVisual3d> visual;
        elVec3 offset;
        elMatrix43 local;
        elMatrix43 base;
        float alpha = 1.0f;
        float mass = 0.0f;
        uint8_t simulated = 0;
        uint8_t modelPiece = 0;
        float fadeTime = 0.0f;
        float contactTime = 0.0f;
        elVec3 nodeTranslation;
        elVec3 animOffset;
        elVec3 velocity;
        elVec3 lastPosition;
        elVec3 spinAxis{0.0f, 0.0f, 1.0f};
        float spinAngle = 0.0f;
        float spinSpeed = 0.0f;
        uint8_t settled = 0;
        uint8_t internalCollisions = 0;
        uint8_t frozen = 0;
        std::string nodeName;
    };

    struct ParticleNode {
        int32_t index = 0;
        elMatrix43 matrix;
    };

    gaPropNodes(const elMatrix43& restTransform, gaPropBase* owner);
    ~gaPropNodes() override;
    gaPropNodes(const gaPropNodes&) = delete;
    gaPropNodes& operator=(const gaPropNodes&) = delete;

    // Asks the graphics device for the model's nodes and reads them.
    void readNodes(const elModelResource& model, const gaPropConfig* record);
    // Reads a node list (in the device's order).
    void readNodeList(const std::vector<gaPropNodeInfo>& nodes, const gaPropConfig* record);

    // The shape of a node's bounds (asked from the graphics device for the model).
    bool nodeShape(const elModelResource& model, int32_t node, float recordMass, float density, gaPropShape& out,
                   elMatrix43& nodeMatrix) const;

    // Node callback of the prop's own visual.
    void setNodeMask(uint8_t* nodeBytes, uint32_t count) override;
    void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
    void bindNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
    bool isActive() override { return false; }

    // Physical break (records of Type 0 with a collision node, once): the pieces get
    // bodies and fly off with the impulse.
    void breakAtImpact(const elMatrix43& visualTransform, const gaPropConfig* record, const elVec3& impulse);
    // Kinematic break (other Types): the pieces in play are flung by the tree's own motion.
    void fling(const elVec3& impulse);
    // Per frame while in the manager's animation list; true while anything moves.
    bool updateAnimated();
    // Sweeps of the unsettled kinematic pieces through the collision device; the
    // scratch holds one hit list per piece and grows to the piece list.
    void runKinematicPass(std::vector<std::vector<elCollisionHit>>& scratch);
    void freezePiece(DamagePiece& piece);
    void freeze();
    void sleepPieces();
    // Pieces moving by body or by the kinematic motion.
    int32_t simulatedPieces() const;

    // Race reset: pieces back, nothing broken, nothing moving.
    void reset();
    // Deletes the pieces in play that are not model pieces and empties the list.
    void releasePieces();
    // Snapshot: every piece opaque again, the explosion look off.
    void revealForSnapshot();

    const std::string* nodeName(int32_t index) const;

    std::vector<ParticleNode> particleNodes;
    std::vector<std::unique_ptr<DamagePiece>> modelPieces;
    std::vector<DamagePiece*> pieces;
    std::vector<int32_t> damageNodes;
    std::vector<gaPropNodeInfo> nodes;
    elMatrix43 restTransform;
    elVec3 collisionScale{1.0f, 1.0f, 1.0f};
    int32_t rootNode = -1;
    int32_t collisionNode = -1;
    int32_t explosionNode = -1;
    uint8_t exploded = 0;
    uint8_t broken = 0;
    uint8_t moving = 0;
    uint8_t maskDirty = 1;
    int32_t movingPieces = 0;
    gaPropBase* owner = nullptr;
    int32_t framesSinceCollisionPass = 0;
    uint8_t atRest = 1;
    // Shape of the prop trigger volume: 0 sphere, 3 box, 2 other, 6 none.
    int32_t triggerShape = 6;
    elVec3 triggerSize;
    int32_t lod = -1;
    elModelResource model;
    const gaPropConfig* record = nullptr;

private:
    bool physical() const;
    void placePieceVisual(DamagePiece& piece);
    std::unique_ptr<DamagePiece> makePiece(int32_t node, const gaPropConfig* rec);
};
