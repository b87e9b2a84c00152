/*
 * Turns "PhysGeneric" entity properties and the level's wall-piece descriptions into physics-prop
 * pieces, and hands every piece to the prop manager. It also installs the hooks that let the level
 * factories add wall pieces and let the wall of death find them.
 */
#include "game/trigger/phys/physpropfactory.h"

#include <memory>
#include <string>

#include "game/level/factories/factoryservices.h"
#include "game/level/factories/triggereffectlist.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/trigger/factories/triggerfactorysmall.h"
#include "game/trigger/phys/physprop.h"
#include "game/trigger/phys/physpropmanager.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggerproperties.h"

namespace {

// A piece goes to the manager; without one it is not kept.
void keep(gaTriggerPhys* piece) {
    if (!piece) return;
    if (gaTriggerPhysManager* m = gaTriggerPhysManager::instance())
        m->add(piece);
    else
        delete piece;
}

class PhysGenericFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerPhys, count); }
    // Returns 1 when there is no transform or when Index, CollisionResource or VisualResource is
    // missing, or when either resource fails checkPackPath with the limit 64. It returns 0 once a
    // piece is built.
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        gaTriggerPhysSetup s;
        if (!r.requireInt("Index", s.index)) return 1;
        if (!r.requireText("CollisionResource", s.collisionName) ||
            !checkPackPath(r, "CollisionResource", s.collisionName, 64))
            return 1;
        if (!r.requireText("VisualResource", s.visualName) || !checkPackPath(r, "VisualResource", s.visualName, 64))
            return 1;
        // The flag is read as a float, where any nonzero value turns auto animation on; it
        // defaults to on.
        s.autoAnimation = r.getFloat("IsAutoAnimation", 1.0f) != 0.0f;
        s.nodeName = r.getText("NodeName", "");
        s.collisionOffset = elVec3(r.getFloat("CollisionOffsetX", 0.0f), r.getFloat("CollisionOffsetY", 0.0f),
                                   r.getFloat("CollisionOffsetZ", 0.0f));
        keep(new gaTriggerPhys(name, *t, s));
        return 0;
    }
};

void addWallPiece(const gaPhysTriggerDesc& d) {
    gaTriggerPhysSetup s;
    s.index = d.index;
    // Null resource and node names become empty strings, and the piece constructor then skips that
    // part.
    s.collisionName = d.collisionResource ? d.collisionResource : "";
    s.visualName = d.visualResource ? d.visualResource : "";
    s.nodeName = d.nodeName ? d.nodeName : "";
    s.collisionOffset = d.collisionOffset;
    if (d.effectCue) {
        s.hasCue = true;
        s.cueName = d.effectCue->instanceName;
        s.cueScript = d.effectCue->scriptName;
        s.cueStartOffset = d.effectCue->startOffset;
        s.cueDuration = d.effectCue->duration;
    }
    keep(new gaTriggerPhys(d.name ? d.name : "", d.transform, s));
}

// The index is a position in the manager's list, which matches the pieces' own index fields only
// after sortByIndex.
gaWallPieceTrigger* wallPieceAt(int32_t index) {
    gaTriggerPhysManager* m = gaTriggerPhysManager::instance();
    return m ? m->getByIndex(index) : nullptr;
}

}  // namespace

void addPhysPropFactory(std::vector<gaTriggerFactoryEntry>& out) {
    out.push_back({"PhysGeneric", std::make_unique<PhysGenericFactory>()});
}

void installPhysPropWiring() {
    gaLevelFactoryServices::addPhysTrigger = &addWallPiece;
    gaWallOfDeathManager::services.triggerAt = &wallPieceAt;
}
