/*
 * Builds the table of scene-entity factories and holds this area's own factories. Each create
 * checks for a transform and the properties its kind requires through a gaTriggerPropertyReader.
 * When one is missing it answers 1 and makes nothing. Otherwise it constructs the object, hands it
 * to the trigger manager or to the gate, respawn or culling list, and answers 0. prepare sizes a
 * class pool before any create runs for that type.
 */
#include "game/trigger/triggerfactories.h"

#include "game/trigger/bulletobjectupdater.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/factories/triggerfactorycamera.h"
#include "game/trigger/factories/triggerfactoryevents.h"
#include "game/trigger/factories/triggerfactorykinds.h"
#include "game/trigger/factories/triggerfactorypickup.h"
#include "game/trigger/factories/triggerfactorysmall.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/forgetmagic.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/hub/interactzonefactory.h"
#include "game/trigger/phys/physpropfactory.h"
#include "game/trigger/triggermanager.h"

void prepareTriggerPool(elPoolId id, int32_t count) {
    if (count <= 0) return;
    elBlockPool& pool = elPoolTable::pool(id);
    // Only an untouched pool is reserved. A pool that already has a chunk or freed blocks keeps
    // its layout, so a repeated prepare for one type changes nothing.
    if (pool.hasChunk() || !pool.freeList.empty()) return;
    elPoolTable::reserve(id, static_cast<uint32_t>(count));
}

namespace {

// After this call t belongs to the manager's general list, or has already been deleted when no
// manager exists.
void registerTrigger(gaTriggerBase* t) {
    if (gaTriggerManager* m = gaTriggerManager::instance())
        m->addTrigger(t);
    else
        delete t;  // no manager to own it
}

class CullingVolumeFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerCullingVolume, count); }
    // A culling volume goes on the manager's volume list, not the general list, and needs the
    // "Links" text. The manager resolves links only in onScenesLoaded, after every scene is read.
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        gaTriggerPropertyReader r(p, type, name);
        std::string links;
        if (!t || !r.requireText("Links", links)) return 1;
        gaTriggerManager* m = gaTriggerManager::instance();
        if (!m) return 1;
        auto* v = new gaTriggerCullingVolume(name, *t, links.c_str());
        if (!v) return 1;
        m->addCullingVolume(v);
        return 0;
    }
};

class RespawnPointFactory : public gaTriggerEntityFactory {
public:
    // No trigger is made: the transform's third axis row and its position row go to the respawn
    // list. The entity counts as taken even when no list exists.
    int32_t create(const char*, const char*, const elMatrix43* t, const gaTriggerProperties*) override {
        if (!t) return 1;
        if (gaRespawnPointList* list = gaRespawnPointList::instance()) list->add(t->row[2], t->row[3]);
        return 0;
    }
};

class RampJumpFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerRampJump, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties*) override {
        if (!t) return 1;
        auto* trigger = new gaTriggerRampJump(name, *t);
        if (!trigger) {
            // No block: the entity is refused and said so, not counted as taken.
            gaTriggerDiagnostics::report(type, name, "", "could not be allocated");
            return 1;
        }
        registerTrigger(trigger);
        return 0;
    }
};

class GateFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerGate, count); }
    // ID, StartActive and Links are all required. The links text is split into pieces and each
    // piece is read as a decimal id into linkIds, in order, so three pieces give three ids.
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        gaTriggerPropertyReader r(p, type, name);
        int32_t id = 0;
        bool startActive = false;
        std::string links;
        if (!t || !r.requireInt("ID", id) || !r.requireBool("StartActive", startActive) ||
            !r.requireText("Links", links))
            return 1;
        auto* gate = new gaTriggerGate(name, *t);
        if (!gate) return 1;
        registerTrigger(gate);
        gate->gateId = id;
        gate->startActive = startActive;
        std::vector<std::string> pieces;
        splitPieces(links.c_str(), pieces);
        for (const std::string& piece : pieces) gate->linkIds.push_back(readDecimal(piece));
        if (gaGateManager* gates = gaGateManager::instance()) gates->addGate(gate);
        return 0;
    }
};

class ForgetMagicFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerForgetMagic, count); }
    int32_t create(const char*, const char* name, const elMatrix43* t, const gaTriggerProperties*) override {
        if (!t) return 1;
        auto* trigger = new gaTriggerForgetMagic(name, *t);
        if (!trigger) return 1;
        registerTrigger(trigger);
        return 0;
    }
};

class ModelLoaderFactory : public gaTriggerEntityFactory {
public:
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        gaTriggerPropertyReader r(p, type, name);
        std::string model;
        if (!t || !r.requireText("ResourcePath", model)) return 1;
        registerTrigger(new gaTriggerModelLoader(name, *t, model.c_str()));
        return 0;
    }
};

class BulletObjectUpdaterFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerBulletObjectUpdater, count); }
    // The updater is recorded in this factory's registry before it is registered. Action slot n is
    // filled only when all four of DesignTarget_n, BulletTarget_n, Attribute_n and Value_n exist.
    // For example, keys for 0 and 2 alone fill actions[0] and actions[2] and leave actions[1]
    // untouched.
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        auto* u = new gaTriggerBulletObjectUpdater(name, *t);
        if (!u) return 1;
        m_registry.add(u);
        registerTrigger(u);
        gaTriggerPropertyReader r(p, type, name);
        for (int n = 0; n < 3; ++n) {
            const std::string d = "DesignTarget_" + std::to_string(n);
            const std::string b = "BulletTarget_" + std::to_string(n);
            const std::string a = "Attribute_" + std::to_string(n);
            const std::string v = "Value_" + std::to_string(n);
            if (!r.has(d.c_str()) || !r.has(b.c_str()) || !r.has(a.c_str()) || !r.has(v.c_str())) continue;
            gaTriggerBulletObjectUpdater::Action& action = u->actions[n];
            action.designTarget = r.getText(d.c_str(), "");
            action.bulletTarget = r.getText(b.c_str(), "");
            action.attribute = r.getText(a.c_str(), "");
            action.value = r.getFloat(v.c_str(), 0.0f);
        }
        return 0;
    }

private:
    // Records every updater this factory creates.
    gaTriggerBulletObjectUpdaterFactory m_registry;
};

class FinishLineFactory : public gaTriggerEntityFactory {
public:
    int32_t create(const char*, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        return createFinishLineEntity(name, t, p);
    }
};

}  // namespace

// Style is required and mapped through finishStyleFromText. DelayUntilOnGround is read as a float;
// any non-zero value turns the delay on, and an absent key means off.
int32_t createFinishLineEntity(const char* name, const elMatrix43* t, const gaTriggerProperties* p) {
    gaTriggerPropertyReader r(p, "FinishLine", name);
    std::string style;
    if (!t || !r.requireText("Style", style)) return 1;
    auto* line = new gaTriggerFinishLine(name, *t, finishStyleFromText(style.c_str()));
    line->delayUntilOnGround = r.getFloat("DelayUntilOnGround", 0.0f) != 0.0f;
    registerTrigger(line);
    return 0;
}

// This file's first six factories come first, then the entries each add function appends, with the
// bullet-object updater and forget-magic factories last.
std::vector<gaTriggerFactoryEntry> makeTriggerFactories() {
    std::vector<gaTriggerFactoryEntry> out;
    out.push_back({"FinishLine", std::make_unique<FinishLineFactory>()});
    out.push_back({"CullingCuboid", std::make_unique<CullingVolumeFactory>()});
    out.push_back({"RampJumpTrigger", std::make_unique<RampJumpFactory>()});
    out.push_back({"Gate", std::make_unique<GateFactory>()});
    out.push_back({"ModelLoader", std::make_unique<ModelLoaderFactory>()});
    out.push_back({"RespawnNode", std::make_unique<RespawnPointFactory>()});
    addKindFactories(out);
    addSmallKindFactories(out);
    addCameraTriggerFactories(out);
    addEventKindFactories(out);
    addPickupFactory(out);
    addPhysPropFactory(out);
    addInteractZoneFactory(out);
    out.push_back({"BulletObjectUpdater", std::make_unique<BulletObjectUpdaterFactory>()});
    out.push_back({"ForgetMagic", std::make_unique<ForgetMagicFactory>()});
    return out;
}
