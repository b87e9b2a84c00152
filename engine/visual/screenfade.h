// The screen-fade controller: moves each view's fade level toward its target every frame.
#pragma once
#include <cstdint>

class elScreenFade {
public:
    // Made once by the main game thread, only while the global pointer is null.
    static elScreenFade* instance() { return s_instance; }
    elScreenFade();
    virtual ~elScreenFade();

    void update(int32_t steps, float seconds);
    uint32_t updates = 0;

private:
    static inline elScreenFade* s_instance = nullptr;
};
