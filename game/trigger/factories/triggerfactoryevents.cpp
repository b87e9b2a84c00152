/*
 * Builds the exit, laser tripwire, universal and flame gate triggers from entity keys. Each
 * factory's prepare sizes its own trigger pool. create returns 1 when the transform is missing or
 * a required key is refused. Otherwise it returns 0, even when nothing was made. Exit, flame gate
 * and tripwire triggers go through adoptTrigger, while universal triggers go to the manager
 * directly, into its callback list or its ordinary list.
 */
#include "game/trigger/factories/triggerfactoryevents.h"

#include "game/trigger/factories/simplefactory.h"

#include "game/trigger/factories/triggerfactorysmall.h"
#include "game/trigger/kinds/exittrigger.h"
#include "game/trigger/kinds/flamegate.h"
#include "game/trigger/kinds/tripwire.h"
#include "game/trigger/kinds/universaltrigger.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

class ExitTriggerFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerExitTrigger, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        float delay = 0.0f;
        // Delay is the only required key; every other key falls back to a default.
        if (!r.requireFloat("Delay", delay)) return 1;
        const bool oneWay = r.getFloat("IsOneWay", 0.0f) != 0.0f;
        // The race learns the one-way setting and the plate's height (the transform's translation
        // y) before the trigger is built, so this happens even when no trigger results.
        if (gaTriggerRace* race = gaTriggerRace::instance()) race->setWallOfDeathExit(oneWay, t->row[3].y);
        auto* exit = new gaTriggerExitTrigger(name, *t);
        if (!exit) return 0;
        exit->delay = delay;
        exit->allowSkidOuts = r.getFloat("AllowSkidOuts", 0.0f) != 0.0f;
        exit->isOneWay = oneWay;
        // Converts miles per hour to metres per second by 0.44704, so 50 mph becomes 22.352 m/s.
        // Without the key the trigger keeps its own default.
        if (r.has("ReqSkidOutSpeed")) exit->reqSkidOutSpeed = r.getFloat("ReqSkidOutSpeed", 80.0f) * 0.44704f;
        exit->alwaysCrash = r.getFloat("AlwaysCrash", 0.0f) != 0.0f;
        adoptTrigger(exit);
        return 0;
    }
};

class UniversalFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerUniversal, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        gaUniversalSetup s;
        s.isCallbackTrigger = r.getBool("IsCallBackTrigger", false);
        s.isSingleActivation = r.getBool("IsSingleActivation", false);
        s.vfx.name = r.getText("VFXName", "");
        s.multipleVfxTargets = r.getBool("VFXMultipleTargets", false);
        s.vfx.filePath = r.getText("VFXFilePath", "");
        // "scripts/vfx/" and the file must fit the 64-character path.
        if (!s.vfx.filePath.empty() && !checkPackPath(r, "VFXFilePath", s.vfx.filePath, 64 - 12)) return 1;
        s.vfx.startOffset = r.getFloat("VFXStartOffset", 0.0f);
        s.vfx.duration = r.getFloat("VFXDuration", 0.0f);
        s.sound.name = r.getText("SFXName", "");
        s.multipleSoundTargets = r.getBool("SFXMultipleTargets", false);
        s.sound.startOffset = r.getFloat("SFXStartOffset", 0.0f);
        s.obstacle.name = r.getText("GANMName", "");
        s.obstacle.startOffset = r.getFloat("GANMStartOffset", 0.0f);
        s.obstacle.duration = r.getFloat("GANMDuration", 0.0f);
        s.anim.name = r.getText("ANMName", "");
        // Kept: the level files spell this key with two M's.
        s.multipleAnimTargets = r.getBool("ANMMmultipleTargets", false);
        s.anim.startOffset = r.getFloat("ANMStartOffset", 0.0f);
        s.anim.duration = r.getFloat("ANMDuration", 0.0f);
        auto* u = new gaTriggerUniversal(name, *t, s);
        if (!u) return 0;
        gaTriggerManager* m = gaTriggerManager::instance();
        // Callback triggers go to the manager's universal list instead of the ordinary one. With
        // no manager the trigger is deleted and the entity still counts as read.
        if (!m)
            delete u;
        else if (s.isCallbackTrigger)
            m->addUniversal(u);
        else
            m->addTrigger(u);
        return 0;
    }
};

class FlameGateFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerFlameGate, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        gaFlameGateSetup s;
        // ResourcePath is required and must pass the pack-path check with a 64-character limit.
        // The reader has already reported any refusal.
        if (!r.requireText("ResourcePath", s.model) || !checkPackPath(r, "ResourcePath", s.model, 64)) return 1;
        // A false answer from getInt rejects the whole entity; 0 is the fallback heat.
        if (!r.getInt("HeatValue", 0, s.heat)) return 1;
        static const char* const kMin[3] = {"Stage1DurationMin", "Stage2DurationMin", "Stage3DurationMin"};
        static const char* const kMax[3] = {"Stage1DurationMax", "Stage2DurationMax", "Stage3DurationMax"};
        // Each of the three stages gets a minimum and a maximum duration, both 0 when their keys
        // are absent.
        for (int i = 0; i < 3; ++i) {
            s.stageMin[i] = r.getFloat(kMin[i], 0.0f);
            s.stageMax[i] = r.getFloat(kMax[i], 0.0f);
        }
        adoptTrigger(new gaTriggerFlameGate(name, *t, s));
        return 0;
    }
};

}  // namespace

void addEventKindFactories(std::vector<gaTriggerFactoryEntry>& out) {
    out.push_back({"ExitTrigger", std::make_unique<ExitTriggerFactory>()});
    out.push_back({"LaserTripwire",
                   makeSimpleTriggerFactory(elPoolId::gaTriggerTripwire, [](gaTriggerPropertyReader& r, const char* name,
                                                                            const elMatrix43& t, gaTriggerBase*& m) {
                       // TimeDelay is required. On refusal the lambda answers false, and the
                       // simple factory returns 1 without making anything.
                       float delay = 0.0f;
                       if (!r.requireFloat("TimeDelay", delay)) return false;
                       m = new gaTriggerTripwire(name, t, delay);
                       return true;
                   })});
    out.push_back({"UniversalTrigger", std::make_unique<UniversalFactory>()});
    out.push_back({"FlameGate", std::make_unique<FlameGateFactory>()});
}
