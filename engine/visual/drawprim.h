// The debug primitive drawer: lines, boxes, spheres and triangles recorded into the
// current frame's debug buffer; nothing is drawn while it is switched off.
#pragma once

class elDrawPrim {
public:
    virtual ~elDrawPrim() = default;
    static elDrawPrim* instance() { return s_instance; }
    static void setInstance(elDrawPrim* drawer) { s_instance = drawer; }
    bool enabled = false;

private:
    static inline elDrawPrim* s_instance = nullptr;
};
