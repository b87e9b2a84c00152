#pragma once
// The front-end loader (loader 0): one view for the menus, the front-end
// assets, the menu scene and the tutorial manager; unload releases it all
// whatever the stage.
#include "engine/graphics/levelrendersettings.h"
#include "game/base/loader.h"

class gaLoaderFE : public gaLoader {
public:
    gaLoaderFE() : gaLoader(kFrontEnd) {}

    void begin() override;
    void load() override;
    void unload() override;
    // The render set-up record begin hands to the graphics device.
    static elLevelRenderSettings renderSettings();

    // The numbered steps of a load the loading screen's bar counts.
    static constexpr int32_t kLoadSteps = 5;

    // The tutorial manager is made by load and deleted by unload.
    static inline int32_t menuScenesMade = 0;
};
