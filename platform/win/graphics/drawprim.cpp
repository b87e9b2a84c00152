/*
 * Keeps one drawer that is registered both here and with the engine, and clears both pointers when
 * it is destroyed.
 */
#include "platform/win/graphics/drawprim.h"

wsDrawPrim* wsDrawPrim::create() {
    if (!s_self) {
        s_self = new wsDrawPrim();
        elDrawPrim::setInstance(s_self);
    }
    return s_self;
}

wsDrawPrim::~wsDrawPrim() {
    if (s_self == this) s_self = nullptr;
    if (elDrawPrim::instance() == this) elDrawPrim::setInstance(nullptr);
}
