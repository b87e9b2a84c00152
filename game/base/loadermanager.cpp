#include "game/base/loadermanager.h"

#include "game/base/game.h"

gaLoaderManager::gaLoaderManager() {
    // Shells that only move through their stages; the game's start-up puts the
    // level loaders in their slots.
    loaders.push_back(new gaLoader(gaLoader::kFrontEnd));
    loaders.push_back(new gaLoader(gaLoader::kInGame));
}

gaLoaderManager::~gaLoaderManager() {
    // The loaders live as long as the process; the manager deletes them here so that
    // nothing stays behind at exit.
    for (gaLoader* loader : loaders) delete loader;
    loaders.clear();
}

gaLoader* gaLoaderManager::getLoader(int32_t index) const {
    if (index < 0 || index == kNoLoader || static_cast<size_t>(index) >= loaders.size()) return nullptr;
    return loaders[static_cast<size_t>(index)];
}

void gaLoaderManager::replaceLoader(int32_t index, gaLoader* loader) {
    if (index < 0 || index == kNoLoader || !loader) return;
    if (static_cast<size_t>(index) >= loaders.size()) loaders.resize(static_cast<size_t>(index) + 1, nullptr);
    if (loaders[static_cast<size_t>(index)] != loader) delete loaders[static_cast<size_t>(index)];
    loaders[static_cast<size_t>(index)] = loader;
}

void gaLoaderManager::load(int32_t index) {
    gaLoader* loader = getLoader(index);
    if (!loader) return;
    loader->load();
    if (gaGame* game = gaGame::instance()) game->setTimeScale(1.0f);
}

void gaLoaderManager::unload(int32_t index) {
    gaLoader* loader = getLoader(index);
    if (!loader) return;
    loader->unload();
}
