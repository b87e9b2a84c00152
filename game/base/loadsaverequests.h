// What an area below the screens asks of the load/save state (state 27): a load,
// a save or both on the way to the next state, and the story video shown on the
// way. The state itself is one of the loading screens; it answers through this,
// so that the save model can start an event without seeing the screen.
#pragma once
#include <cstdint>

class gaLoadSaveRequests {
public:
    virtual ~gaLoadSaveRequests() = default;
    // As the load/save screen's request: the action, the loader of the next state,
    // the next state, whether the previous loader unloads, and whether the state
    // becomes the requested one.
    virtual void request(int32_t action, int32_t loaderMode, int32_t nextState, bool unloadPrevious,
                         bool makeCurrent) = 0;
    // Hands over the story video shown on the way.
    virtual void setStoryVideo(const char* name) = 0;
};
