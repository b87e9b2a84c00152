/*
 * Builds camera triggers for five entity type names from one class, with a mode number picking the
 * kind: 0 fixed shot, 1 car camera mode, 2 field-of-view change, 3 helicopter offset and 4 action
 * cut. All five share one pool that is sized in two passes. Each factory's prepare adds its entity
 * count to the manager's running total, and the first preparationDone or create then makes the
 * pool. create reads the keys its mode needs and fills a gaTriggerCameraTrigger. It then hands the
 * trigger to the manager, or deletes it when there is no manager.
 */
#include "game/trigger/factories/triggerfactorycamera.h"

#include "game/trigger/kinds/cameratrigger.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

// Makes the shared pool once, with the count of all five names.
void makeCameraPool() {
    gaTriggerManager* m = gaTriggerManager::instance();
    // The made flag stops the pool from being prepared twice; with no manager, nothing is sized.
    if (!m || m->cameraPoolMade) return;
    prepareTriggerPool(elPoolId::gaTriggerCameraTrigger, m->cameraTriggerCount);
    m->cameraPoolMade = 1;
}

class CameraTriggerFactory : public gaTriggerEntityFactory {
public:
    explicit CameraTriggerFactory(int32_t mode) : m_mode(mode) {}
    void prepare(int32_t count) override {
        gaTriggerManager* m = gaTriggerManager::instance();
        // Counts that arrive after the pool exists are dropped, so every prepare must come before
        // the first preparationDone or create. For example, 3 CameraTrigger and 2 CarCamTrigger
        // entities give a pool of 5.
        if (m && !m->cameraPoolMade && count > 0) m->cameraTriggerCount += count;
    }
    void preparationDone() override { makeCameraPool(); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        // The pool is also made here, so creation still works when preparationDone was not called
        // first.
        makeCameraPool();
        gaTriggerPropertyReader r(p, type, name);
        const float minSpeedMph = r.getFloat("MinSpeed", 0.0f);
        const float threshold = r.getFloat("VelThreshold", 0.8f);
        const bool airOnly = r.getBool("AirOnly", true);
        std::string setup;
        float fov = 0.0f, duration = 0.0f;
        elVec3 offset;
        uint32_t action = 0;
        switch (m_mode) {
            case 0:
                if (!r.requireText("CameraName", setup)) return 1;
                action = gaTriggerCameraTrigger::kFixedShot;
                break;
            case 1:
                // Without a CamMode key the lookup is given null rather than an empty string.
                action = gaTriggerCameraTrigger::actionOfCamMode(
                    r.has("CamMode") ? r.getText("CamMode", "").c_str() : nullptr);
                break;
            case 2:
                if (!r.requireFloat("NewFOV", fov) || !r.requireFloat("LERPDuration", duration)) return 1;
                action = gaTriggerCameraTrigger::kFov;
                break;
            case 3:
                if (!r.requireFloat("XOffset", offset.x) || !r.requireFloat("YOffset", offset.y) ||
                    !r.requireFloat("ZOffset", offset.z))
                    return 1;
                action = gaTriggerCameraTrigger::kHelicopter;
                break;
            case 4: {
                if (!r.requireText("CameraName", setup) || !r.requireFloat("Duration", duration)) return 1;
                // An action cut slows the whole game: dropped (still taken) with two or more views.
                gaTriggerRace* race = gaTriggerRace::instance();
                // Returning 0 still counts the entity as read. With no race object one view is
                // assumed, so the cut is kept.
                if ((race ? race->viewCount() : 1) >= 2) return 0;
                action = gaTriggerCameraTrigger::kActionCut;
                break;
            }
            default: return 1;
        }
        auto* trigger = new gaTriggerCameraTrigger(name, *t);
        if (!trigger) return 0;  // a failed block: nothing registered
        trigger->action = action;
        if (!setup.empty()) trigger->setup = setup.c_str();
        // -1 marks a field the mode does not use: only mode 2 keeps a FOV, and only modes 2 and 4
        // keep a duration.
        trigger->newFov = m_mode == 2 ? fov : -1.0f;
        trigger->duration = (m_mode == 2 || m_mode == 4) ? duration : -1.0f;
        trigger->offset = offset;
        // Without the key the trigger keeps its own default speed, and the 0 fallback read above
        // is never converted.
        if (r.has("MinSpeed"))  // given in miles per hour
            trigger->minSpeed = minSpeedMph * gaTriggerCameraTrigger::kMphToMs;
        trigger->velocityThreshold = threshold;
        trigger->airOnly = airOnly ? 1 : 0;
        // Action cuts have the replay flag cleared.
        if (m_mode == 4) trigger->flags &= static_cast<uint8_t>(~gaTriggerFlags::kReplay);
        if (gaTriggerManager* m = gaTriggerManager::instance())
            m->addTrigger(trigger);
        else
            delete trigger;
        return 0;
    }

private:
    int32_t m_mode;
};

}  // namespace

void addCameraTriggerFactories(std::vector<gaTriggerFactoryEntry>& out) {
    out.push_back({"CameraTrigger", std::make_unique<CameraTriggerFactory>(0)});
    out.push_back({"ActionCutCameraTrigger", std::make_unique<CameraTriggerFactory>(4)});
    out.push_back({"CarCamTrigger", std::make_unique<CameraTriggerFactory>(1)});
    out.push_back({"CameraFovTrigger", std::make_unique<CameraTriggerFactory>(2)});
    out.push_back({"HelicopterCamTrigger", std::make_unique<CameraTriggerFactory>(3)});
}
