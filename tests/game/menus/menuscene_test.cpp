// The menu scene: its camera and menu entities are offered to factories that build
// nothing, other types are skipped, a second make keeps the first record, and a
// missing file loads nothing.
#include <gtest/gtest.h>

#include "engine/scene/scenemanager.h"
#include "game/menus/scene/menuscene.h"
#include "support/memoryfiles.h"
#include "tools/kvscwriter.h"

namespace {

kvscEntity entity(const char* type, const char* name) {
    kvscEntity e;
    e.type = type;
    e.name = name;
    return e;
}

}  // namespace

TEST(MenuScene, FactoriesAcceptTheirEntitiesAndBuildNothing) {
    const struct {
        bool withFile;
        int32_t offered;
    } cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases) {
        memoryFileManager files;
        if (c.withFile) {
            kvscScene scene;
            scene.entities = {entity("FixedCamera", "camera"), entity("Menu", "main"), entity("RespawnNode", "marker")};
            files.add("scenes/menu.kvsc", writeKvsc(scene));
        }
        gaMenuScene::entitiesOffered = 0;
        createMenuScene();
        ASSERT_NE(g_menuScene, nullptr);
        gaMenuScene* first = g_menuScene;
        EXPECT_EQ(gaMenuScene::entitiesOffered, c.offered);
        EXPECT_TRUE(g_menuScene->objects.empty());
        // A second front-end load finds the record and loads nothing again.
        createMenuScene();
        EXPECT_EQ(g_menuScene, first);
        EXPECT_EQ(gaMenuScene::entitiesOffered, c.offered);
        destroyMenuScene();
        EXPECT_EQ(g_menuScene, nullptr);
        EXPECT_EQ(elSceneManager::peekInstance(), nullptr);
    }
}
