/*
 * Builds the gate and slalom triggers from entity keys: elimination and speed-check gates, the
 * slalom course with its random, drift and speed variants, and the roaming drone. Each factory's
 * prepare sizes its own pool in the trigger pool table. create reads the few keys its kind needs
 * and passes the new trigger to adoptTrigger. Only the two gate factories report adoptTrigger's
 * answer; the others return 0 once the trigger is constructed.
 */
#include "game/trigger/factories/triggerfactorykinds.h"

#include "game/trigger/gates/gateelimination.h"
#include "game/trigger/gates/gatespeedcheck.h"
#include "game/trigger/gates/roamingdrone.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/gates/slalomgates.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

class EliminationFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerGateElimination, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        const std::string model = r.getText("ResourcePath", "");
        // Style defaults to Immediate, and finishStyleFromText also maps any unrecognised text to
        // the immediate style.
        const std::string style = r.getText("Style", "Immediate");
        gaTriggerRace* race = gaTriggerRace::instance();
        // The gate width is measured from the model's GreenMain node. An empty ResourcePath
        // measures the default elimination gate model, though the trigger itself still receives
        // the empty path. With no race the width is 0.
        const float width = race ? race->modelNodeWidth(model.empty() ? "misc/eliminationgate/gate" : model.c_str(),
                                                        "GreenMain")
                                 : 0.0f;
        // A false answer from adoptTrigger becomes 1, which marks the entity as not read.
        return adoptTrigger(new gaTriggerGateElimination(name, *t, model.c_str(), finishStyleFromText(style.c_str()), width))
                   ? 0
                   : 1;
    }
};

class SpeedCheckFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerGateSpeedCheck, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        const std::string model = r.getText("ResourcePath", "");
        // TargetSpeed is optional and defaults to 0; no unit conversion happens here.
        const float target = r.getFloat("TargetSpeed", 0.0f);
        return adoptTrigger(new gaTriggerGateSpeedCheck(name, *t, model.c_str(), target)) ? 0 : 1;
    }
};

class SlalomFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerSlalom, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        gaTriggerPropertyReader r(p, type, name);
        int32_t index = 0;
        // Index is required. The missing-transform test happens here, after the reader has been
        // built.
        if (!t || !r.requireInt("Index", index)) return 1;
        gaTriggerRace* race = gaTriggerRace::instance();
        // Driver colour 0, or no race at all, gives a rectangle; any other colour gives a sphere.
        const int32_t shape = (race ? race->driverColour() : 0) == 0 ? kTriggerRectangle : kTriggerSphere;
        adoptTrigger(new gaTriggerSlalom(name, *t, shape, index));
        return 0;
    }
};

class SlalomRandomFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerSlalomRand, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        // The four times are optional, each 0 when absent, and are passed as show min/max then
        // hide min/max.
        adoptTrigger(new gaTriggerSlalomRand(name, *t, r.getFloat("ShowTimeMin", 0.0f), r.getFloat("ShowTimeMax", 0.0f),
                                     r.getFloat("HideTimeMin", 0.0f), r.getFloat("HideTimeMax", 0.0f)));
        return 0;
    }
};

class SkidPanFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerSlalomSkidPan, count); }
    // These kinds read no keys, so only the transform is checked.
    int32_t create(const char*, const char* name, const elMatrix43* t, const gaTriggerProperties*) override {
        if (!t) return 1;
        adoptTrigger(new gaTriggerSlalomSkidPan(name, *t));
        return 0;
    }
};

class SlalomSpeedFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerSlalomSpeed, count); }
    int32_t create(const char*, const char* name, const elMatrix43* t, const gaTriggerProperties*) override {
        if (!t) return 1;
        adoptTrigger(new gaTriggerSlalomSpeed(name, *t));
        return 0;
    }
};

class DroneFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerRoamingDrone, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        const std::string model = r.getText("ResourcePath", "");
        // The model path has room for 31 characters; a longer one is refused
        // rather than cut into another path.
        if (model.size() >= 32) {
            r.refuse("ResourcePath", "is 32 characters or longer");
            return 1;
        }
        adoptTrigger(new gaTriggerRoamingDrone(name, *t, model.c_str()));
        return 0;
    }
};

}  // namespace

// Registers seven type names, and each entry owns its own factory instance.
void addKindFactories(std::vector<gaTriggerFactoryEntry>& out) {
    out.push_back({"SlalomCourse", std::make_unique<SlalomFactory>()});
    out.push_back({"SlalomRandom", std::make_unique<SlalomRandomFactory>()});
    out.push_back({"SlalomDrift", std::make_unique<SkidPanFactory>()});
    out.push_back({"SlalomSpeed", std::make_unique<SlalomSpeedFactory>()});
    out.push_back({"RoamingDrone", std::make_unique<DroneFactory>()});
    out.push_back({"GateSpeedCheck", std::make_unique<SpeedCheckFactory>()});
    out.push_back({"GateElimination", std::make_unique<EliminationFactory>()});
}
