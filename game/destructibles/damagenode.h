// gaDamageNode: the node callback of a destructible object's model. Finds the
// breakable parts by node name ("X" and "X_damage" pairs, lone "_damage" pieces),
// decides which of each pair is drawn, drives loose pieces as bodies once they
// break, shatters glass and bends the model's damage bones toward their damaged
// pose. Suspended objects get kinematic collision parts on their damage bones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/visual/visual3d.h"
#include "game/destructibles/damagebone.h"
#include "game/destructibles/damagepart.h"

class gaDamageObj;
class elPhysBody;

// The centre offset of a suspended object's collision part, by the part's name.
elVec3 gaDamagePartCentre(const std::string& partName);

// Path pieces of a model name: the collision model ("D/collision", or the bare
// "collision" without a folder), the anchor-node model ("D/nodes", none without a
// folder) and a damage bone's collision file ("graphics/D/Y_col.bullet"). False
// when the name is refused or the result does not fit.
bool gaDamageCollisionModel(const char* model, char* out, size_t size);
bool gaDamageAnchorModel(const char* model, char* out, size_t size);
bool gaDamageBoneCollisionFile(const char* model, const std::string& boneName, char* out, size_t size,
                               char* resource, size_t resourceSize);

class gaDamageNode : public elVisual3d::nodeCallback {
public:
    struct Anchor {
        elMatrix43 matrix;
        std::string name;
    };
    struct Entry {
        int32_t part = -1;
        int32_t node = -1;
    };

    gaDamageNode(gaDamageObj* owner, elVisual3d* visual, bool suspended);
    ~gaDamageNode() override;
    gaDamageNode(const gaDamageNode&) = delete;
    gaDamageNode& operator=(const gaDamageNode&) = delete;

    void setNodeMask(uint8_t* nodeBytes, uint32_t count) override;
    void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
    void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                   uint32_t count, void* extra) override;

    bool damageBones(const elVec3& point, float innerRadius, float outerRadius, float amount);
    void update();
    void reset();
    void breakPart(int32_t index);
    bool ownsCollisionPart(const elPhysBody* body) const;

    gaDamageObj* owner = nullptr;
    elVisual3d* visual = nullptr;
    std::unique_ptr<gaDamageSkeletal> skeletal;
    int32_t brokenCount = 0;
    float impactStrength = 0.0f;
    elVec3 impactPoint;
    uint8_t suspended = 0;
    std::vector<Anchor> anchorNodes;
    std::vector<Entry> nodeTable;
    std::vector<std::unique_ptr<gaDamagePart>> parts;
    // Per-node damage levels handed to the material (0..1).
    std::vector<float> nodeDamage;

private:
    void setUpSkeletal(const char* model);
    void readAnchors(const char* model);
    void configurePart(gaDamagePart& part, const std::string& prefix, const std::string& name);
    void launch(gaDamagePart& part, const elVec3& velocity);
    void updateLoose(gaDamagePart& part, float dt);
    void raiseNodeDamage(int32_t node, float level);
    // What a part breaking shows and sounds: glass shatters and bursts, other parts
    // crash and throw sparks from the hitting vehicle.
    void glassBurst(const gaDamagePart& part, uint32_t& word);
    void impactSparks(const elVec3& modelPoint);
};
