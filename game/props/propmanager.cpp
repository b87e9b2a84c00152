#include "game/props/propmanager.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/physics/physworld.h"
#include "game/level/levelenvironment.h"
#include "game/props/propbase.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

gaPropManager::gaPropManager() {
    active.reserve(kActiveReserve);
    animatedTrees.reserve(kTreeReserve);
    loadConfig();
}

gaPropManager::~gaPropManager() {
    // A prop's destructor may still reach the manager (its lists are emptied first).
    std::vector<gaPropBase*> owned;
    owned.swap(props);
    active.clear();
    animatedTrees.clear();
    for (gaPropBase* prop : owned) delete prop;
}

void gaPropManager::loadConfig() {
    elPhysWorld* world = elPhysWorld::instance();
    const float gravityY = world ? world->getGravity().y : -9.81f;
    gaLoadPropTable(configScript, gravityY, configs);
}

gaPropConfig* gaPropManager::findPropConfig(const char* name) {
    if (!name) return nullptr;
    const elName wanted(name);
    for (gaPropConfig& c : configs)
        if (c.name == wanted) {
            ++c.useCount;
            return &c;
        }
    return nullptr;
}

bool gaPropManager::registerProp(gaPropBase* prop) {
    if (!prop || std::find(props.begin(), props.end(), prop) != props.end()) return false;
    props.push_back(prop);
    return true;
}

void gaPropManager::activate(gaPropBase* prop) { active.push_back(prop); }

void gaPropManager::resetForRace() {
    active.clear();
    animatedTrees.clear();
    for (gaPropBase* prop : props) prop->resetProp();
    treeCursor = 0;
    blastPass = 1;
    explosionsThisFrame = 0;
}

void gaPropManager::update() {
    explosionsThisFrame = 0;
    // Props activated during an update join the list behind the running pass.
    for (size_t i = 0; i < active.size();) {
        gaPropBase* prop = active[i];
        if (prop->update()) {
            ++i;
        } else {
            prop->active = 0;
            active.erase(active.begin() + std::ptrdiff_t(i));
        }
    }
    for (gaPropBase* prop : props) {
        prop->trackNearestPlayers();
        if (!planes.empty()) prop->checkPlanes(planes);
    }
}

void gaPropManager::addAnimatedTree(gaPropNodes* tree) {
    if (tree) animatedTrees.push_back(tree);
}

void gaPropManager::relinkCulled() {
    for (gaPropBase* prop : props) {
        if (!prop->culled) continue;
        if (gaPropBase::relinkCulling) gaPropBase::relinkCulling(prop);
        if (prop->volumeLinks == 0)
            for (int32_t car = 0; car < kPropCars; ++car) prop->changeCullingCount(car, false);
    }
}

void gaPropManager::blast(const elVec3& centre, float innerRadius, float outerRadius, float impulse) {
    const float inner2 = innerRadius * innerRadius;
    const float outer2 = outerRadius * outerRadius;
    elRandomMT* random = gaPropServices::randomMT ? gaPropServices::randomMT() : nullptr;
    for (gaPropBase* prop : props) {
        const elVec3 offset = prop->position() - centre;
        const float r2 = offset.lengthSquared();
        if (r2 >= outer2) continue;
        float f = 1.0f;
        float delay = 0.0f;
        if (r2 > inner2) {
            f = 1.0f - (r2 - inner2) / (outer2 - inner2);
            const float jitter = random ? random->nextUnit() - 0.5f : 0.0f;
            delay = blastDelay[0] + f * (blastDelay[1] - blastDelay[0]) + jitter * (2.0f * blastDelay[2]);
        }
        elVec3 direction = offset;
        if (direction.lengthSquared() <= 0.0f)
            direction = elVec3(0.0f, 0.0f, 1.0f);
        else
            direction.normalise();
        if (prop->rigidBody()) prop->setPhysicsActive(true);
        prop->blasted = 1;
        prop->applyImpulseAt(direction * (impulse * f), f == 1.0f, delay);
    }
}

void gaPropManager::showAll() {
    for (gaPropBase* prop : props) {
        if (prop->nodes) prop->nodes->revealForSnapshot();
        prop->setCulled(false, true);
    }
}

void gaPropManager::updateVisualPriorities() {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return;
    for (gaPropBase* prop : props) {
        if (prop->broken && prop->nodes) {
            for (gaPropNodes::DamagePiece* piece : prop->nodes->pieces)
                if (piece->visual) env->classifyVisual(piece->visual.get());
        } else if (prop->visual) {
            env->classifyVisual(prop->visual.get());
        }
    }
}

void gaPropManager::setTreeLod(int32_t) {
    for (gaPropBase* prop : props)
        if (prop->nodes && !prop->nodes->pieces.empty()) prop->nodes->lod = 5;
}

void gaPropManager::clearTrees() {
    for (gaPropBase* prop : props)
        if (prop->nodes) {
            prop->nodes->lod = -1;
            prop->nodes->releasePieces();
        }
}
