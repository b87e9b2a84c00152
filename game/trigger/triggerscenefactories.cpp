/*
 * Wires the trigger system into level loading. Each entity kind gets a maker that picks one
 * trigger factory from makeTriggerFactories() by type name and wraps it in a TriggerSceneFactory.
 * That wrapper passes the scene manager's pool sizes and creation calls through, and shows the
 * entity's properties to the factory through gaScenePropertiesView. installTriggerFactories also
 * hands the level factories callbacks that turn drift zones, finish lines and grid points into
 * triggers and respawn points, and fills three scene-loading hooks. Most callbacks look up their
 * singleton at call time and do nothing when it is absent.
 */
#include "game/trigger/triggerscenefactories.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/scene/sceneentityfactory.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/factoryservices.h"
#include "game/trigger/drift/driftkinds.h"
#include "game/trigger/drift/hotspotpads.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/phys/physpropfactory.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

// Kinds 1 and 3 hold a float; kind 2, any other kind and any index outside the list read 0.0f, so
// a missing or wrongly typed property reads as zero.
float gaScenePropertiesView::getFloat(int32_t index) const {
    if (index < 0 || index >= m_list.size()) return 0.0f;
    const int32_t kind = m_list[index].kind;
    if (kind == 1 || kind == 3) return m_list.floatAt(index);
    return 0.0f;
}

// Only kind 2 entries carry text; every other kind and any out-of-range index give null.
const char* gaScenePropertiesView::getText(int32_t index) const {
    if (index < 0 || index >= m_list.size()) return nullptr;
    return m_list[index].kind == 2 ? m_list.textAt(index) : nullptr;
}

namespace {

// One trigger factory behind the scene manager's factory interface.
class TriggerSceneFactory : public elSceneEntityFactory {
public:
    // Owns the one trigger factory it wraps; m_type is the type name it was picked by, used when
    // the scene passes no type name.
    TriggerSceneFactory(std::unique_ptr<gaTriggerEntityFactory> f, const char* type) : m_factory(std::move(f)), m_type(type) {}
    // The first argument is ignored; counts above INT32_MAX are clamped so the conversion to
    // int32_t cannot go negative, e.g. 0x80000000 becomes 0x7FFFFFFF.
    void reservePool(int32_t, uint32_t count) override {
        m_factory->prepare(count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(count));
    }
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override {
        // The view only references the property list and lives on this stack frame, so the pointer
        // given to the factory is valid only during the call; a null name is passed as an empty
        // string.
        gaScenePropertiesView view(properties);
        return m_factory->create(typeName ? typeName : m_type.c_str(), name ? name : "", &transform, &view);
    }

private:
    std::unique_ptr<gaTriggerEntityFactory> m_factory;
    std::string m_type;
};

// Each call builds the full list of trigger factories, moves out the first whose type equals Type,
// and destroys the rest with the vector on return; the row value is ignored and null means no
// entry has that type.
template <const char* Type>
elSceneEntityFactory* make(int32_t) {
    std::vector<gaTriggerFactoryEntry> all = makeTriggerFactories();
    for (auto& e : all)
        if (std::strcmp(e.type, Type) == 0) return new TriggerSceneFactory(std::move(e.factory), Type);
    return nullptr;
}

// Named arrays with static storage, since a string literal cannot itself be a template argument;
// make<> compares their text with strcmp.
constexpr char kCulling[] = "CullingCuboid";
constexpr char kRamp[] = "RampJumpTrigger";
constexpr char kGate[] = "Gate";
constexpr char kModelLoader[] = "ModelLoader";
constexpr char kRespawn[] = "RespawnNode";
constexpr char kSlalom[] = "SlalomCourse";
constexpr char kSlalomRandom[] = "SlalomRandom";
constexpr char kSlalomDrift[] = "SlalomDrift";
constexpr char kSlalomSpeed[] = "SlalomSpeed";
constexpr char kDrone[] = "RoamingDrone";
constexpr char kSpeedCheck[] = "GateSpeedCheck";
constexpr char kElimination[] = "GateElimination";
constexpr char kUpdater[] = "BulletObjectUpdater";
constexpr char kForgetMagic[] = "ForgetMagic";
constexpr char kFinish[] = "FinishLine";
constexpr char kReverb[] = "Reverb";
constexpr char kBloom[] = "Bloom";
constexpr char kDeathPlane[] = "DeathPlane";
constexpr char kDriftPoints[] = "DriftPoints";
constexpr char kScene[] = "Scene";
constexpr char kAirCircle[] = "AirCircle";
constexpr char kDragRaceEnd[] = "DragRaceEnd";
constexpr char kParachute[] = "DragRaceParachuteZone";
constexpr char kSnapshot[] = "SnapShot";
constexpr char kExit[] = "ExitTrigger";
constexpr char kTripwire[] = "LaserTripwire";
constexpr char kUniversal[] = "UniversalTrigger";
constexpr char kFlameGate[] = "FlameGate";
constexpr char kPickup[] = "Pickup";
constexpr char kPhysGeneric[] = "PhysGeneric";
constexpr char kInteractZone[] = "InteractZone";

// The camera-trigger rows carry their mode as the row value.
elSceneEntityFactory* makeCamera(int32_t mode) {
    static const char* const kNames[] = {"CameraTrigger", "CarCamTrigger", "CameraFovTrigger", "HelicopterCamTrigger",
                                         "ActionCutCameraTrigger"};
    // Modes 0..4 index kNames (mode 2 picks "CameraFovTrigger"); any other mode, like a name with
    // no factory, gives null.
    if (mode < 0 || mode > 4) return nullptr;
    std::vector<gaTriggerFactoryEntry> all = makeTriggerFactories();
    for (auto& e : all)
        if (std::strcmp(e.type, kNames[mode]) == 0) return new TriggerSceneFactory(std::move(e.factory), kNames[mode]);
    return nullptr;
}

// The finish lines and respawn points the level's own factories read.
void addFinishLineTrigger(const char* name, const elMatrix43& transform, int32_t style, bool delayUntilOnGround) {
    gaTriggerManager* triggers = gaTriggerManager::instance();
    if (!triggers) return;
    // The integer style is cast straight to FinishStyle, and the flag is set before the manager
    // takes the trigger.
    auto* line = new gaTriggerFinishLine(name, transform, static_cast<FinishStyle>(style));
    line->delayUntilOnGround = delayUntilOnGround;
    triggers->addTrigger(line);
}

void addRespawnPoint(const elVec3& position, const elVec3& direction) {
    // The respawn list's add takes the direction before the position.
    if (gaRespawnPointList* points = gaRespawnPointList::instance()) points->add(direction, position);
}

void addDriftTrigger(const gaDriftTriggerDesc& d) {
    gaTriggerManager* m = gaTriggerManager::instance();
    if (!m) return;
    // model points into d.model, so it stays valid only while d lives; the trigger constructors
    // receive it within this call.
    const char* model = d.model.c_str();
    gaTriggerBase* t = nullptr;
    // Kinds 0..3 choose the drift trigger class; the gate (kind 3) takes no visual scale, and any
    // other kind returns without creating anything.
    switch (d.kind) {
        case 0: t = new gaTriggerDriftDpad(d.name, d.transform, model, d.points, d.scaleVisual); break;
        case 1: t = new gaTriggerDriftRslide(d.name, d.transform, model, d.points, d.scaleVisual); break;
        case 2: {
            // An H-pad is registered with the pad manager, when one exists, as well as with the
            // trigger manager below.
            auto* pad = new gaTriggerDriftHpad(d.name, d.transform, model, d.points, d.scaleVisual);
            if (pad)
                if (gaHpadManager* pads = gaHpadManager::instance()) pads->addPad(pad);
            t = pad;
            break;
        }
        case 3: t = new gaTriggerDriftGate(d.name, d.transform, model, d.points); break;
        default: return;
    }
    if (t) m->addTrigger(t);
}

void beginTokenNaming() {
    gaTriggerRace* race = gaTriggerRace::instance();
    const std::string event = race ? race->eventName() : std::string();
    // The race's event name is used when it is non-empty or no event-id service is installed;
    // otherwise the service names the level, and with neither a race nor the service beginLevel
    // gets an empty string.
    if (!event.empty() || !gaLevelFactoryServices::eventIdName)
        gaPickupTokenNames::beginLevel(event.c_str());
    else
        gaPickupTokenNames::beginLevel(gaLevelFactoryServices::eventIdName());
}

void deleteReplayTriggers() {
    if (gaTriggerManager* m = gaTriggerManager::instance()) m->removeReplayTriggers();
}

}  // namespace

void installTriggerFactories() {
    using K = gaEntityFactoryKind;
    // Every row kind gets a maker that picks the trigger factory by its type name; the camera row
    // instead uses makeCamera, which reads the mode from the row value.
    gaEntityManager::setFactoryMaker(K::cullingVolume, &make<kCulling>);
    gaEntityManager::setFactoryMaker(K::rampJump, &make<kRamp>);
    gaEntityManager::setFactoryMaker(K::gate, &make<kGate>);
    gaEntityManager::setFactoryMaker(K::modelLoader, &make<kModelLoader>);
    gaEntityManager::setFactoryMaker(K::respawnNode, &make<kRespawn>);
    gaEntityManager::setFactoryMaker(K::slalomCourse, &make<kSlalom>);
    gaEntityManager::setFactoryMaker(K::slalomRandom, &make<kSlalomRandom>);
    gaEntityManager::setFactoryMaker(K::slalomDrift, &make<kSlalomDrift>);
    gaEntityManager::setFactoryMaker(K::slalomSpeed, &make<kSlalomSpeed>);
    gaEntityManager::setFactoryMaker(K::roamingDrone, &make<kDrone>);
    gaEntityManager::setFactoryMaker(K::gateSpeedCheck, &make<kSpeedCheck>);
    gaEntityManager::setFactoryMaker(K::gateElimination, &make<kElimination>);
    gaEntityManager::setFactoryMaker(K::bulletObjectUpdater, &make<kUpdater>);
    gaEntityManager::setFactoryMaker(K::forgetMagic, &make<kForgetMagic>);
    gaEntityManager::setFactoryMaker(K::reverb, &make<kReverb>);
    gaEntityManager::setFactoryMaker(K::bloom, &make<kBloom>);
    gaEntityManager::setFactoryMaker(K::deathPlane, &make<kDeathPlane>);
    gaEntityManager::setFactoryMaker(K::driftPoints, &make<kDriftPoints>);
    gaEntityManager::setFactoryMaker(K::scene, &make<kScene>);
    gaEntityManager::setFactoryMaker(K::airCircle, &make<kAirCircle>);
    gaEntityManager::setFactoryMaker(K::dragRaceEnd, &make<kDragRaceEnd>);
    gaEntityManager::setFactoryMaker(K::dragRaceParachute, &make<kParachute>);
    gaEntityManager::setFactoryMaker(K::snapShot, &make<kSnapshot>);
    gaEntityManager::setFactoryMaker(K::cameraTrigger, &makeCamera);
    gaEntityManager::setFactoryMaker(K::exitTrigger, &make<kExit>);
    gaEntityManager::setFactoryMaker(K::laserTripwire, &make<kTripwire>);
    gaEntityManager::setFactoryMaker(K::universalTrigger, &make<kUniversal>);
    gaEntityManager::setFactoryMaker(K::flameGate, &make<kFlameGate>);
    gaEntityManager::setFactoryMaker(K::pickup, &make<kPickup>);
    gaEntityManager::setFactoryMaker(K::physGeneric, &make<kPhysGeneric>);
    gaEntityManager::setFactoryMaker(K::interactZone, &make<kInteractZone>);
    installPhysPropWiring();
    // "DriftObject" is read by the level's own factory, which hands each zone over.
    gaLevelFactoryServices::addDriftTrigger = &addDriftTrigger;
    // The finish line and starting grid read by the level's factories become a
    // finish-line trigger and a respawn point.
    gaLevelFactoryServices::addFinishLineTrigger = &addFinishLineTrigger;
    gaLevelFactoryServices::addRespawnPoint = &addRespawnPoint;
    // The finish line's factory belongs with the scene factories; until one is
    // in place the trigger area's own reads the entity.
    if (!gaEntityManager::factoryMaker(K::finishLine)) gaEntityManager::setFactoryMaker(K::finishLine, &make<kFinish>);
    // Copies the installed hooks first so only these three fields change and any others keep their
    // values.
    gaEntityManager::TriggerHooks hooks = gaEntityManager::triggerHooks();
    hooks.deleteRemovableTriggers = &deleteReplayTriggers;
    hooks.beginNaming = &beginTokenNaming;
    hooks.endNaming = &gaPickupTokenNames::endLevel;
    gaEntityManager::setTriggerHooks(hooks);
}
