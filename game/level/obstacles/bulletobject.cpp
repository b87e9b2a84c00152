/*
 * Drives physics-based scenery. The constructor imports the rigid bodies and joints of a ".bullet"
 * set into the physics world and moves each body by the object's placement. When the model file
 * exists, it also builds a visual whose node callback binds model nodes to bodies by name and, on
 * each frame, copies body transforms onto those nodes. resetBodies puts bound bodies back to the
 * transforms recorded at binding, and the manager does this for every object before cleaning the
 * broadphase pairs. Teardown detaches the callback before deleting it, and frees links and bodies
 * before the importer's data.
 */
#include "game/level/obstacles/bulletobject.h"

#include <btBulletDynamicsCommon.h>
#include <btBulletWorldImporter.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cstring>
#include <new>
#include <strings.h>

#include "engine/core/names/token.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/physbody.h"
#include "engine/physics/physworld.h"
#include "game/level/factories/levelviews.h"
#include "game/level/factories/scenepath.h"

namespace {

bool equalsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

// Each overlapping pair is cleaned through the world's dispatcher; no world, no dynamics world or
// no pair cache means nothing is done.
void resetPhysicsPairCache() {
    elPhysWorld* world = elPhysWorld::instance();
    if (!world || !world->dynamicsWorld()) return;
    btDynamicsWorld* dynamics = world->dynamicsWorld();
    btOverlappingPairCache* cache = dynamics->getBroadphase()->getOverlappingPairCache();
    if (!cache) return;
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) cache->cleanOverlappingPair(pairs[i], dynamics->getDispatcher());
}

bool gaBulletObject::isSeesawBeamNode(const char* nodeName) {
    return equalsNoCase(nodeName, "B9_SeeSaw") || equalsNoCase(nodeName, "B10_SeeSaw");
}

// First case: the body name is at least as long as the node name and begins with it, ignoring
// case; "Plank_01" binds "plank".
bool gaBulletObject::bodyBindsNode(const char* bodyName, const char* nodeName) {
    // Compared with the lengths of both names, so that no name is too long.
    const size_t n = std::strlen(nodeName);
    const size_t bodyLength = std::strlen(bodyName);
    const size_t prefix = bodyLength < n ? bodyLength : n;
    if (bodyLength >= n && strncasecmp(bodyName, nodeName, n) == 0) return true;
    // Kept as it is: the seesaw models name their beam apart from its body.
    const std::string lead(bodyName, prefix);
    return lead.find("seesaw_") != std::string::npos && isSeesawBeamNode(nodeName);
}

void gaBulletObject::MeshNodeCallback::bindNodes(const elModelNodeRecord* nodes, const int32_t*, const elMatrix43*,
                                                 uint32_t count, void*) {
    // Bindings only accumulate here; one node can bind several bodies and one body several nodes,
    // each as its own entry.
    if (!object || !nodes || count == 0 || object->bodies.empty()) return;
    for (uint32_t i = 0; i < count; ++i) {
        // A null node name is matched as an empty string, which every body name begins with.
        const char* nodeName = nodes[i].name ? nodes[i].name : "";
        for (size_t j = 0; j < object->bodies.size(); ++j) {
            const elPhysBody* body = object->bodies[j];
            if (!bodyBindsNode(body->name().c_str(), nodeName)) continue;
            // Beam nodes are recorded as node 2 whatever their own index; other nodes keep their
            // index. The three vectors grow together, so entry k of each describes one binding.
            nodeIndices.push_back(isSeesawBeamNode(nodeName) ? 2 : static_cast<int32_t>(i));
            bodyIndices.push_back(static_cast<int32_t>(j));
            // The rest transform is the body's transform when the binding is made, which
            // resetBodies later restores.
            restTransforms.push_back(body->m_transform);
        }
    }
}

void gaBulletObject::MeshNodeCallback::updateNodes(int32_t, elMatrix43* nodeMatrices, uint8_t*, uint32_t count) {
    if (!object || object->bodies.empty() || !nodeMatrices) return;
    for (size_t k = 0; k < nodeIndices.size(); ++k) {
        const int32_t node = nodeIndices[k];
        const int32_t body = bodyIndices[k];
        // Entries whose node or body index falls outside the current arrays are skipped instead of
        // written.
        if (node < 0 || static_cast<uint32_t>(node) >= count) continue;
        if (body < 0 || static_cast<size_t>(body) >= object->bodies.size()) continue;
        elMatrix43& m = nodeMatrices[node];
        // The node's axis lengths are read first and put back after the copy, so a node scaled 2
        // on x stays scaled 2 while taking the body's rotation and position.
        const elVec3 lengths = m.getAxisLengths();
        m = object->bodies[static_cast<size_t>(body)]->m_transform;
        m.setAxisScale(lengths.x, lengths.y, lengths.z);
    }
}

gaBulletObject::gaBulletObject(const char* name_, const char* fileName_, const elMatrix43& transform_)
    : name(name_ ? name_ : ""), fileName(fileName_ ? fileName_ : ""), transform(transform_) {
    // Scale is stripped from the placement, so bodies are only rotated and moved by it.
    transform.setAxisScale(1.0f, 1.0f, 1.0f);

    elPhysWorld* world = elPhysWorld::instance();
    char path[256];
    // A path that does not fit only stops the load; the importer is still created when a dynamics
    // world exists.
    const bool pathOk = gaFormatScenePath(path, sizeof path, "physics object file", fileName.c_str(),
                                          "graphics/misc/bulletobjects/%s/%s.bullet", fileName.c_str(), fileName.c_str());
    if (world && world->dynamicsWorld()) {
        importer = new btBulletWorldImporter(world->dynamicsWorld());
        if (pathOk) world->loadObjectSet(*importer, fileName.c_str(), bodies, constraints);
    }
    for (elPhysBody* body : bodies) {
        // Each imported body's transform is composed with the placement before it is reset.
        const elMatrix43 placed = transform.applyToCopy(body->m_transform);
        body->resetTransform(placed, true);
    }

    char model[256];
    // The model path has no extension. If it fails to fit, or the model file is missing, the
    // object keeps its bodies and joints but gets no visual and no node callback.
    if (!gaFormatScenePath(model, sizeof model, "physics object model", fileName.c_str(), "misc/bulletobjects/%s/%s",
                           fileName.c_str(), fileName.c_str())) {
        return;
    }
    const elModelResource token(model);
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !device->modelFileExists(token)) return;
    visual = elSSP<elVisual3d>(new elVisual3d());
    if (!visual) return;
    visual->model = token;
    visual->markDirty();
    visual->transform = transform;
    gaLevelViews::showInMainView(visual.get());
    nodeCallback = new MeshNodeCallback(this);
    visual->nodeCb = nodeCallback;
    // Clears bit 0 of the visual's flags.
    visual->flags &= static_cast<uint8_t>(~0x01u);
}

gaBulletObject::~gaBulletObject() {
    if (visual) {
        // Detaching the callback before deleting it stops the visual from calling a deleted
        // object.
        visual->nodeCb = nullptr;
        gaLevelViews::hideFromMainView(visual.get());
        visual = elSSP<elVisual3d>();
    }
    delete nodeCallback;
    nodeCallback = nullptr;
    // The bodies go before the importer's data: each body still reaches its rigid
    // body while it leaves the world, and the importer deletes those rigid bodies.
    for (elPhysConstraintLink* link : constraints) delete link;
    constraints.clear();
    for (elPhysBody* body : bodies) delete body;
    bodies.clear();
    if (importer) {
        // Every joint comes from the loader: the importer owns and deletes it.
        importer->deleteAllData();
        delete importer;
        importer = nullptr;
    }
}

// Without a node callback, meaning no visual, no body is reset. A body bound to several nodes is
// reset once per binding.
void gaBulletObject::resetBodies() {
    if (!nodeCallback) return;
    const MeshNodeCallback& cb = *nodeCallback;
    for (size_t k = 0; k < cb.restTransforms.size(); ++k) {
        const int32_t body = cb.bodyIndices[k];
        if (body < 0 || static_cast<size_t>(body) >= bodies.size()) continue;
        bodies[static_cast<size_t>(body)]->resetTransform(cb.restTransforms[k], true);
    }
}

gaBulletObjectManager* gaBulletObjectManager::create() {
    // Uses nothrow, so a failed allocation gives null and leaves no instance.
    if (!s_instance) s_instance = new (std::nothrow) gaBulletObjectManager();
    return s_instance;
}

gaBulletObjectManager::gaBulletObjectManager() {
    // Constructing directly also registers the first instance, which create then returns.
    if (!s_instance) s_instance = this;
}

gaBulletObjectManager::~gaBulletObjectManager() {
    for (gaBulletObject* o : objects) delete o;
    objects.clear();
    // Only the registered instance clears the pointer, so deleting a second manager leaves the
    // first reachable.
    if (s_instance == this) s_instance = nullptr;
}

void gaBulletObjectManager::resetAll() {
    for (gaBulletObject* o : objects) o->resetBodies();
    // Cleaning runs after all bodies are moved, so no pair from before the reset survives.
    resetPhysicsPairCache();
}

gaBulletObject* gaBulletObjectManager::find(const char* name) const {
    for (gaBulletObject* o : objects) {
        // A null name gives null; with duplicate names the earliest added object wins.
        if (name && o->name == name) return o;
    }
    return nullptr;
}
