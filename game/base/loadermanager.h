// The loader manager: owns the front-end (index 0) and in-game (index 1) loaders and is
// the one entry point through which the loading screen switches between them.
#pragma once
#include <cstdint>
#include <vector>

#include "game/base/loader.h"
#include "game/base/singleton.h"

class gaLoaderManager : public gaSingleton<gaLoaderManager> {
public:
    static constexpr const char* kSingletonName = "gaLoaderManager";
    // Loader index 3 means no loader throughout (the loading screen also treats 4 so).
    static constexpr int32_t kNoLoader = 3;

    gaLoaderManager();
    ~gaLoaderManager();
    gaLoaderManager(const gaLoaderManager&) = delete;
    gaLoaderManager& operator=(const gaLoaderManager&) = delete;

    // Creates the manager if absent.
    static gaLoaderManager* instance() { return create(); }

    // Loads through the loader, then resets the time scale (only acts with fewer than two
    // local players). Index 3, 4 or any index past the loaders does nothing.
    void load(int32_t index);
    // Unloads through the loader. Index 3, 4 or any index past the loaders does nothing.
    void unload(int32_t index);
    // The loader of an index, null for none.
    gaLoader* getLoader(int32_t index) const;
    // Puts a loader in a slot (the level loaders replace the shells); the manager owns it.
    void replaceLoader(int32_t index, gaLoader* loader);

    std::vector<gaLoader*> loaders;
};
