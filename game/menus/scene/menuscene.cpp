#include "game/menus/scene/menuscene.h"

#include "engine/scene/scenemanager.h"

namespace {
constexpr const char* kMenuSceneFile = "scenes/menu.kvsc";
}  // namespace

// Kept as is: the front end takes nothing from its scene's cameras and menu
// objects, so both factories only accept them.
int32_t gaFECamFactory::create(const char*, const char*, const elMatrix43&, const elScenePropertyList&) {
    ++gaMenuScene::entitiesOffered;
    return 0;
}

int32_t gaMenuObjectFactory::create(const char*, const char*, const elMatrix43&, const elScenePropertyList&) {
    ++gaMenuScene::entitiesOffered;
    return 0;
}

void createMenuScene() {
    if (g_menuScene) return;
    g_menuScene = new gaMenuScene();
    elSceneManager* scenes = elSceneManager::instance();
    if (!scenes) return;
    scenes->registerFactory("FixedCamera", new gaFECamFactory());
    scenes->registerFactory("Menu", new gaMenuObjectFactory());
    // A missing file loads nothing; the front end needs nothing from it.
    scenes->loadScene(kMenuSceneFile);
}

void destroyMenuScene() {
    elSceneManager::destroyInstance();
    if (!g_menuScene) return;
    g_menuScene->objects.clear();
    delete g_menuScene;
    g_menuScene = nullptr;
}
