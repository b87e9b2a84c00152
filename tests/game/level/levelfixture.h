// A small world for the level environment's tests: in-memory files, a
// graphics-device double that knows a chosen set of models, the collision
// device, a physics world, the game object with its views and the event
// set-up of the sample level.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/startinggrid.h"
#include "game/base/steptime.h"
#include "game/flow/flowservices.h"
#include "game/level/levelenvironment.h"
#include "support/fakegraphicsdevice.h"
#include "support/memoryfiles.h"
#include "tools/hzcwriter.h"

// Records what the level code asks of the graphics device, and answers model queries only for the
// names a test has put in models, so each test chooses which models exist.
class levelGraphics : public FakeGraphicsDevice {
public:
    bool modelFileExists(const elModelResource& token) override { return models.count(token.c_str()) != 0; }
    // Each load is appended in call order, and loadedModel searches this log.
    void loadModel(const elModelResource& token, bool) override { loaded.push_back(token.c_str()); }
    bool loadVisibilitySetModels(const elModelResource& token) override {
        // The "set:" prefix keeps visibility-set loads apart from plain model loads in the same
        // log.
        loaded.push_back(std::string("set:") + token.c_str());
        return true;
    }
    void loadTextureSet(const elTextureResource& token, bool) override { textureSets.push_back(token.c_str()); }
    // A null name is stored as "(null)", so a test can tell a null call from no call at all, which
    // leaves "(unset)".
    void setEnvironmentName(const char* name) override { environment = name ? name : "(null)"; }
    // Unknown models fail, and every known model gets the same fixed bounds: first (400, 100, 400)
    // and second zero.
    bool getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool) override {
        if (!models.count(token.c_str())) return false;
        first = elVec3(400, 100, 400);
        second = elVec3();
        return true;
    }
    bool getModelNodeInfo(const elModelResource& token, const char* name, elMatrix43& transform, elVec3&, elVec3&,
                          bool) override {
        // Node transforms are keyed by model name, "#" and node name, e.g. "road#start". A missing
        // key reports failure and leaves transform untouched.
        auto it = nodes.find(std::string(token.c_str()) + "#" + name);
        if (it == nodes.end()) return false;
        transform = it->second;
        return true;
    }
    bool loadedModel(const std::string& name) const {
        for (const auto& l : loaded)
            if (l == name) return true;
        return false;
    }

    std::set<std::string> models;  // lower-case names
    std::map<std::string, elMatrix43> nodes;  // "model#node"
    std::vector<std::string> loaded;
    std::vector<std::string> textureSets;
    std::string environment = "(unset)";
};

class LevelWorld : public ::testing::Test {
protected:
    // The level and track names are both "tst_e1". The tests' scene-variable scripts under
    // graphics/tracks/tst/tst_e1 match them.
    void SetUp() override {
        setup = gaEventSetup::create();
        setup->levelName = elName("tst_e1");
        setup->trackName = elName("tst_e1");
        setup->mode = 1;
        // The physics world steps at 1/120 s, while the game step time starts at 1/60 s.
        world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
        // As the start-up: what the game object asks of the flow.
        gaInstallFlowServices();
        // Flow services are installed on the line before, ahead of the game object that asks for
        // them.
        gaGame::create();
        stepTimeScaled = 1.0f / 60.0f;
    }
    // Destroys the singletons and resets the static hooks (particle makers, reflection mode, step
    // time), so no test inherits another's level, makers or timing.
    void TearDown() override {
        gaLevelEnvironment::destroy();
        gaLevelEnvironment::setParticleMakers({});
        gaStartingGrid::destroy();
        gaEventSetup::destroy();
        delete gaGame::instance();
        gaGame::levelReflectionMode = nullptr;
        world.reset();
        collision.removeAll();
        stepTimeScaled = 0.0f;
    }

    // Creates count views with the given reflection option; the last two flags are always false
    // here.
    void views(int32_t count, bool reflection = false) { gaGame::instance()->createViews(count, reflection, false, false); }

    // A flat square collision model of 200 x 200 at height y around the origin.
    void ground(const std::string& name, float y = 0.0f, uint32_t flags = 0) {
        // Four corners at ±100 and the two triangles (0,1,2) and (0,2,3) cover the 200 x 200
        // square.
        elHzcData m = makeHzcModel({-100, y, -100, -100, y, 100, 100, y, 100, 100, y, -100}, {0, 1, 2, 0, 2, 3}, {}, 2,
                                   1, 2);
        // The flags go into the model header unchanged before the model is written to
        // graphics/<name>.hzc.
        m.headerValue0 = flags;
        files.add("graphics/" + name + ".hzc", writeHzc(m));
    }
    // Script source is stored as plain text under scripts/<name>.luac.
    void script(const std::string& name, const std::string& source) { files.add("scripts/" + name + ".luac", source); }

    // Returns the environment that the static create() builds. Tests that build more than one call
    // gaLevelEnvironment::destroy() in between, and TearDown destroys the last.
    gaLevelEnvironment* make() { return gaLevelEnvironment::create(); }

    memoryFileManager files;
    levelGraphics graphics;
    wsCollisionDevice3d collision;
    std::unique_ptr<elPhysWorld> world;
    gaEventSetup* setup = nullptr;
};
