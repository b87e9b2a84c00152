// The drag strip loaded in event mode with the effects installed: the race
// snapshots keep the car's particle systems from the moment the car is made.
#include <gtest/gtest.h>

#include "game/effects/effectsservices.h"
#include "game/effects/particles/levelparticlemakers.h"
#include "engine/effects/particle.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/level/levelenvironment.h"
#include "game/results/snapshot.h"
#include "stripfixture.h"

namespace {

class SnapshotEmitters : public StripLevelTest {};

TEST_F(SnapshotEmitters, EventModeKeepsTheCarsParticleSystems) {
    gaInstallEffects();
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    ga3dSnapShot* snap = ga3dSnapShot::current;
    ASSERT_NE(snap, nullptr);
    // Beside the level's shared sets, the car's own systems (its sparks at
    // least): made before the level's sets, they are kept only when the
    // snapshots are started before the cars are made.
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    ASSERT_NE(environment, nullptr);
    size_t levelSets = 0, carSystems = 0;
    for (const gaSnapshotEmitter& registration : snap->emitters) {
        const void* e = registration.system.get();
        bool level = false;
        for (int32_t k = 0; k < int32_t(gaLevelParticleKind::count); ++k)
            if (gaLevelParticleSystem* s = environment->system(gaLevelParticleKind(k)))
                level = level || static_cast<const void*>(dynamic_cast<elParticleSystem*>(s)) == e;
        (level ? levelSets : carSystems) += 1;
    }
    EXPECT_GE(carSystems, 1u) << "the car's sparks at least";
    EXPECT_GE(levelSets, 1u) << "the level's shared sets";
    loader.unload();
    EXPECT_EQ(ga3dSnapShot::current, nullptr);
    gaEffectsServices::registerWithSnapshots = nullptr;
    gaEffectsServices::unregisterFromSnapshots = nullptr;
}

}  // namespace
