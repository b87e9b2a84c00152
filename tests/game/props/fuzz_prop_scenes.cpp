// Inputs beginning with "entity" or "#" are scene sources, written into a scene file
// first (so the seeds stay text); others are scene files as they stand.
//
// Scene files through the prop and damage factories: whatever entities a scene file
// the reader accepts holds, the factories make props, pickups and destructible
// objects from them without harm, and the level's reset and update run over them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physworld.h"
#include "engine/scene/scenefile.h"
#include "engine/scene/scenepropertylist.h"
#include "game/destructibles/damagefactory.h"
#include "game/destructibles/damagemanager.h"
#include "game/props/pickup.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/props/propservices.h"
#include "tests/support/memoryfiles.h"
#include "tools/kvscwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static memoryFileManager files;
    static bool once = [] {
        files.add("config/props.luac",
                  "Props = { crate = { Model = 'props/crate' }, tokensm = { }, bigToken = { Type = 1 },"
                  " mine = { Model = 'x/proxmine', RemoteDetonationDist = 2 }, sign = { Type = 2, Model = 'a/b' } }");
        gaPropServices::frameSeconds = [] { return 1.0f / 60.0f; };
        return true;
    }();
    (void)once;
    std::vector<uint8_t> bytes(data, data + size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.rfind("entity", 0) == 0 || text.rfind("#", 0) == 0) {
        kvscScene scene;
        std::string sourceError;
        if (!parseKvscText(text, scene, &sourceError)) return 0;
        bytes = writeKvsc(scene);
    }
    elSceneFileContents contents;
    std::string error;
    if (!parseSceneFile(bytes.data(), bytes.size(), contents, &error)) return 0;
    elPhysWorld world(1.0f / 120.0f);
    gaPropManager::create();
    gaPickupCounts::create();
    {
        gaPropFactory props;
        gaDamageFactory damage;
        elScenePropertyList list;
        for (size_t i = 0; i < contents.entities.size() && i < 64; ++i) {
            const elSceneFileEntity& e = contents.entities[i];
            contents.propertiesOf(i, list);
            props.create("Prop", e.name, e.transform, list);
            damage.create("DamageCar", e.name, e.transform, list);
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        gaPropManager::instance()->resetForRace();
        gaPropManager::instance()->update();
        if (gaDamageManager* manager = gaDamageManager::instance()) {
            manager->reset();
            manager->update();
        }
    }
    gaDamageManager::destroy();
    gaPropManager::destroy();
    gaPickupCounts::destroy();
    return 0;
}
