/*
 * Becomes the global instance when built; update only counts its calls.
 */
#include "engine/visual/screenfade.h"

elScreenFade::elScreenFade() { s_instance = this; }

elScreenFade::~elScreenFade() {
    if (s_instance == this) s_instance = nullptr;
}

void elScreenFade::update(int32_t, float) { ++updates; }
