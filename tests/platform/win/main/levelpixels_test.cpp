// The sample loop level drawn headless: its staged track, loaded by the level
// environment into the game's main view, is recorded by the real graphics device,
// drawn by the render device under the offscreen driver and read back. The frame
// must show the track, not the cleared target alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/flow/flowservices.h"
#include "game/level/entitylauncher.h"
#include "game/level/levelenvironment.h"
#include "platform/win/support/pixelscene.h"
#include "support/memoryfiles.h"
#include "tools/bdaewriter.h"

namespace {

constexpr uint32_t kSize = 96;
constexpr uint32_t kClear = 0xFF000000u;

std::filesystem::path dataStage() {
    const char* env = std::getenv("PELMAR_BINARY_DIR");
    std::filesystem::path build = env ? std::filesystem::path(env)
                                      : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../../../..";
    return (build / "data-stage/level0").lexically_normal();
}

class LevelPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        startScene({kSize, kClear, true, false});
        if (HasFatalFailure()) return;

        setup = gaEventSetup::create();
        setup->levelName = elName("tst_e1");
        setup->trackName = elName("tst_e1");
        setup->mode = 1;
        // As the start-up: what the game object asks of the flow.
        gaInstallFlowServices();
        gaGame::create()->createViews(1, false, false, false);
    }
    void TearDown() override {
        gaLevelEnvironment::destroy();
        gaEventSetup::destroy();
        delete gaGame::instance();
        gaGame::levelReflectionMode = nullptr;
        collision.removeAll();
        stopScene();
    }

    // The staged files of the sample loop level's track folder; false when the
    // sample data is not built.
    bool addStagedTrack() {
        const std::filesystem::path stage = dataStage();
        const std::filesystem::path tracks = stage / "graphics/tracks/tst";
        if (!std::filesystem::exists(tracks / "tst_e1.bdae")) return false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tracks)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files.add(entry.path().lexically_relative(stage).generic_string(),
                      std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        return true;
    }

    // Records a frame of the main view and draws its items the way the scene pass
    // does; the number of items drawn.
    size_t drawFrame(const char* viewName) {
        const uint32_t half = recordFrame();
        // The recorded view keeps its name in lower case.
        std::vector<wsRenderView*> named;
        for (wsRenderView* rv : graphics.frameRecords[half].views)
            if (strcasecmp(rv->name, viewName) == 0) named.push_back(rv);
        return drawViews(named, half, {nullptr, true});
    }

    memoryFileManager files;
    wsCollisionDevice3d collision;
    gaEventSetup* setup = nullptr;
};

TEST_F(LevelPixels, TheLoadedSampleLevelDrawsMoreThanTheClearedFrame) {
    if (!addStagedTrack()) GTEST_SKIP() << "sample data not built";
    gaLevelEnvironment* env = gaLevelEnvironment::create();
    env->loadTrack();
    ASSERT_TRUE(env->trackVisual);
    EXPECT_STREQ(env->trackVisual->model.c_str(), "tracks/tst/tst_e1");

    // The main view looks at the track from six units in front of it, lit by the
    // level's lights.
    elSSP<gaView> view = gaGame::instance()->getView(0);
    ASSERT_TRUE(view);
    view->setRect(0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    view->camera.transform.setPositionAndLookDirection(elVec3(0, 0, -6), elVec3(0, 0, 1), elVec3(0, 1, 0));
    view->camera.fov = 1.0f;
    view->camera.aspect = 1.0f;
    view->camera.nearPlane = 0.1f;
    view->camera.farPlane = 100.0f;
    env->applyViewLighting();
    view->publishToEngine();
    ASSERT_NE(view->engineView(), nullptr);
    view->engineView()->camera->computeFrustumPlanes();

    const size_t drawn = drawFrame(view->name.c_str());
    if (HasFatalFailure()) return;
    EXPECT_GE(drawn, 1u);
    size_t changed = 0;
    for (uint32_t p : pixels)
        if (p != kClear) ++changed;
    // The track shows: the frame is not the cleared target.
    EXPECT_GT(changed, size_t(kSize));
}

// The start rig's node model read through the real device: of two nodes with one
// slot's name the first places the slot, the second is ignored.
TEST_F(LevelPixels, LauncherSlotTakesTheFirstOfTwoNodesOfItsName) {
    bdaeWriterFile model = bdaeCube("launcher_nodes", "node.dds");
    const struct {
        const char* name;
        float x;
    } placed[] = {{"VFX_Right1", 1.0f}, {"VFX_Right1", 5.0f}, {"CarPosition", 2.0f}, {"CarPosition", 7.0f}};
    for (const auto& p : placed) {
        bdaeWriterNode n;
        n.name = p.name;
        n.local[9] = p.x;
        n.parent = 0;
        model.nodes.push_back(n);
    }
    files.add(std::string("graphics/") + gaEntityLauncher::kNodesModel + ".bdae", writeBdaeFile(model));
    gaLevelEnvironment::setParticleMakers({nullptr, nullptr, [](const char*, float, const elMatrix43&) -> gaLevelEffect* {
                                               return nullptr;
                                           }});
    gaLevelEnvironment::create();
    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    ASSERT_TRUE(launcher->lights[0]);
    EXPECT_FLOAT_EQ(launcher->lights[0]->position.x, 1.0f);
    EXPECT_FLOAT_EQ(launcher->carPosition.x, 2.0f);
    launcher.reset();
    gaLevelEnvironment::setParticleMakers({});
}

}  // namespace
