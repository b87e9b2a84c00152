// A scene file through the level's factories: every entity the reader accepts is
// handed to the factory of its type with the level managers in place, then the path
// graph is linked and an owner tracked along it. Whatever the properties hold, nothing
// may read past its value, hang or crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/scenefile.h"
#include "engine/scene/scenepropertylist.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/bulletobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackable.h"
#include "game/level/path/nodetrackerstate.h"

namespace {

struct Owner : gaNodeTrackable {
    elMatrix43 transform;
    const elMatrix43& getTransform() const override { return transform; }
};

std::map<std::string, std::unique_ptr<elSceneEntityFactory>> makeFactories() {
    std::map<std::string, std::unique_ptr<elSceneEntityFactory>> f;
    f["EnemyPathNode"] = std::make_unique<gaEntityNodeFactory>();
    f["StartingGrid"] = std::make_unique<gaEntityStartingGridFactory>();
    f["FinishLine"] = std::make_unique<gaEntityFinishLineFactory>();
    f["audiosource"] = std::make_unique<gaEntityAudioSourceFactory>();
    f["DriftObject"] = std::make_unique<gaEntityDriftTriggerFactory>();
    f["3DFacilityMenu"] = std::make_unique<gaEntity3DFacilityMenuFactory>();
    f["VFX"] = std::make_unique<gaEntityVFXFactory>();
    f["BulletObject"] = std::make_unique<gaEntityBulletObjectFactory>();
    f["WallOfDeath"] = std::make_unique<gaEntityWallOfDeathFactory>();
    f["PushEventPlane"] = std::make_unique<gaEntityPushPlane>();
    f["GauntletObject"] = std::make_unique<gaEntityGauntletFactory>();
    f["GateOfDeath"] = std::make_unique<gaEntityGateOfDeathFactory>();
    f["AnimatedObject"] = std::make_unique<gaEntityAnimObjFactory>();
    f["SteamVentilationShaft"] = std::make_unique<gaEntitySteamVentFactory>();
    f["ProximityMineTarget"] = std::make_unique<gaProximityMineTargetFactory>();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elSceneFileContents contents;
    std::string error;
    if (!parseSceneFile(data, size, contents, &error)) return 0;

    static auto factories = makeFactories();
    gaNodeManager graph;
    gaSteamVentManager vents;
    gaProximityMineTargetManager targets;
    gaEntityAnimObjManager animated;
    gaGauntletManager gauntlets;
    gaBulletObjectManager bullets;
    gaWallOfDeathManager wall;

    elScenePropertyList list;
    for (size_t i = 0; i < contents.entities.size() && i < 512; ++i) {
        const elSceneFileEntity& e = contents.entities[i];
        auto it = factories.find(e.typeName);
        if (it == factories.end()) {
            // Every entity also goes through the node factory, so that any property
            // list is read as a path node.
            it = factories.find("EnemyPathNode");
        }
        contents.propertiesOf(i, list);
        it->second->create(e.typeName, e.name, e.transform, list);
    }

    graph.onScenesLoaded();
    (void)graph.getTrackDistance(elVec3(1.0f, 2.0f, 3.0f));
    Owner owner;
    gaNodeTrackerState* tracker = owner.createTracker();
    tracker->init();
    for (size_t i = 0; i < graph.nodes().size() && i < 64; ++i) {
        owner.transform.row[3] = graph.nodes()[i].position + elVec3(0.5f, 0.0f, 0.25f);
        tracker->trackPosition(56.0f, 90.0f);
    }
    vents.onScenesLoading();
    vents.resetVents();
    vents.update(0.5f);
    animated.update(0.1f);
    gauntlets.update(0.1f);
    wall.update(0.1f);
    return 0;
}
