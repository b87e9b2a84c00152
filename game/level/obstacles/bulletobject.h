// Loose mechanical level objects (a seesaw is the typical one): rigid bodies and
// joints from a ".bullet" set simulated by the physics world, drawn by one model whose
// nodes follow the bodies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"

class btBulletWorldImporter;
class elPhysBody;
struct elPhysConstraintLink;

// Cleans every overlapping pair of the physics world's broadphase, so that bodies
// moved back in bulk start without stale contacts.
void resetPhysicsPairCache();

class gaBulletObject {
public:
    class MeshNodeCallback : public elVisual3d::nodeCallback {
    public:
        explicit MeshNodeCallback(gaBulletObject* owner) : object(owner) {}
        void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
        void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                       uint32_t count, void* extra) override;

        // Per binding: the model node it drives, the body that drives it (and that a
        // reset puts back), and that body's transform when the binding was made.
        std::vector<int32_t> nodeIndices;
        std::vector<int32_t> bodyIndices;
        std::vector<elMatrix43> restTransforms;
        gaBulletObject* object = nullptr;
    };

    // Whether a body drives a model node: the body name begins with the node name in
    // any letter case; a "seesaw_" body also drives the seesaw beam nodes.
    static bool bodyBindsNode(const char* bodyName, const char* nodeName);
    // The seesaw beam nodes are drawn through model node 2.
    static bool isSeesawBeamNode(const char* nodeName);

    gaBulletObject(const char* name, const char* fileName, const elMatrix43& transform);
    ~gaBulletObject();
    gaBulletObject(const gaBulletObject&) = delete;
    gaBulletObject& operator=(const gaBulletObject&) = delete;

    // Puts the bound bodies back to their rest transforms.
    void resetBodies();

    std::vector<elPhysBody*> bodies;
    std::vector<elPhysConstraintLink*> constraints;
    std::string name;
    std::string fileName;
    elMatrix43 transform;
    btBulletWorldImporter* importer = nullptr;
    elSSP<elVisual3d> visual;
    MeshNodeCallback* nodeCallback = nullptr;
};

class gaBulletObjectManager {
public:
    static gaBulletObjectManager* create();
    static gaBulletObjectManager* instance() { return s_instance; }

    gaBulletObjectManager();
    virtual ~gaBulletObjectManager();
    gaBulletObjectManager(const gaBulletObjectManager&) = delete;
    gaBulletObjectManager& operator=(const gaBulletObjectManager&) = delete;

    void add(gaBulletObject* object) { objects.push_back(object); }
    // Every object's bodies back to rest, then the pair cache cleaned.
    void resetAll();
    // Exact name; null when none.
    gaBulletObject* find(const char* name) const;

    std::vector<gaBulletObject*> objects;

private:
    static inline gaBulletObjectManager* s_instance = nullptr;
};
