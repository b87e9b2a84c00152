#pragma once
// elPhysics: the engine's physics interface object, created once at start-up.
// A placeholder: every operation does nothing and returns 0; nothing calls it.

#include <cstdint>

class elPhysics {
public:
    virtual ~elPhysics() = default;
    virtual int32_t op1() { return 0; }
    virtual int32_t op2() { return 0; }
    virtual int32_t op3() { return 0; }
    virtual int32_t op4() { return 0; }
    virtual int32_t op5() { return 0; }
    virtual int32_t op6() { return 0; }
    virtual int32_t op7() { return 0; }
    virtual int32_t op8() { return 0; }
    virtual int32_t op9() { return 0; }
    virtual float op10() { return 0.0f; }
    virtual int32_t op11() { return 0; }
    virtual int32_t op12() { return 0; }
    virtual int32_t op13() { return 0; }
    virtual int32_t op14() { return 0; }
    virtual int32_t op15() { return 0; }
    virtual int32_t op16() { return 0; }
    virtual int32_t op17() { return 0; }
    virtual int32_t op18() { return 0; }
    virtual int32_t op19() { return 0; }
};
