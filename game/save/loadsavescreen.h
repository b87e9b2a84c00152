// The loading, saving and level-change state (27): unloads the loader that ran before,
// begins and loads the next one and then hands over to the state asked for. Until the
// full flow with its prompts and loading screen, it does the least of the save work: on
// its first enter it loads "save.bin", or makes the file at full size with a fresh
// profile and saves it; on later enters it saves when the profile is dirty.
#pragma once
#include <cstdint>

#include "game/flow/state.h"

class gaLoadSaveScreen : public gaState {
public:
    gaLoadSaveScreen() : gaState(27, 0) {}

    // Prepares the state: unless the current loader mode is 3, it becomes the previous
    // one; then stores the arguments; with makeCurrent it becomes the requested state.
    void request(int32_t action, int32_t loaderMode, int32_t nextState, bool unloadPrevious, bool makeCurrent);

    void enter(int32_t previousId) override;
    // The save work of one enter, as above.
    void serviceSave();
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaLoadSaveScreen"; }

    // 0 check and load, 1 save when dirty, 2 delete, 3 fresh profile, 4 platform profile,
    // 5 nothing.
    int32_t action = 0;
    // Loader of the loader manager for the next state; 3 and 4 mean no loader.
    int32_t loaderMode = 4;
    int32_t previousLoaderMode = 4;
    int32_t nextState = 51;
    int32_t previousState = 51;
    uint8_t unloadPrevious = 1;
    // Two values the loading screen is built with.
    int32_t screenValues[2] = {0, 0};
    int32_t step = 0;
    // Set once the profile was loaded or created.
    uint8_t profileChecked = 0;

    // Keeps at most 255 characters of the name and sets both story-video flags;
    // exit clears them.
    void setStoryVideo(const char* name);
    char storyVideo[256] = {};
    uint8_t storyVideoSet = 0;
    uint8_t storyVideoPending = 0;
};
