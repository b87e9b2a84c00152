// The debug primitive drawer of this platform: one engine-wide object, made once by the
// main game thread right after the graphics device. Recording into the frame's debug
// buffer arrives with the debug overlay; until then calls record nothing.
#pragma once

#include "engine/visual/drawprim.h"

class wsDrawPrim : public elDrawPrim {
public:
    // Makes the drawer once and stores it as the engine's drawer and as this side's.
    static wsDrawPrim* create();
    static wsDrawPrim* instance() { return s_self; }
    ~wsDrawPrim() override;

    // The drawer cycles three frame blocks; the new one starts empty.
    void advanceFrame() { frameBlock = (frameBlock + 1) % 3; }
    int frameBlock = 0;

private:
    static inline wsDrawPrim* s_self = nullptr;
};
