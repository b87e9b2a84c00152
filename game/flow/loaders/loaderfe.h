#pragma once
// The front-end loader (loader 0): one view for the menus, the front-end
// assets, the menu scene and the tutorial manager; unload releases it all
// whatever the stage.
#include "engine/graphics/levelrendersettings.h"
#include "game/flow/loader.h"

class gaLoaderFE : public gaLoader {
public:
    gaLoaderFE() : gaLoader(kFrontEnd) {}

    void begin() override;
    void load() override;
    void unload() override;
    // The render set-up record begin hands to the graphics device.
    static elLevelRenderSettings renderSettings();

    // The tutorial manager (a place-holder until the tutorials arrive).
    static inline void* tutorialManager = nullptr;
    static inline int32_t menuScenesMade = 0;
    static inline int32_t tutorialManagersMade = 0;
};
