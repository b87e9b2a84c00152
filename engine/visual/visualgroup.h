// A visual that holds other visuals: the group counts its children, each child
// points back at the group without counting it.
#pragma once

#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/visual/visual.h"

class elVisualGroup : public elVisual {
    EL_BLOCK_POOLED(elVisualGroup, elPoolId::elVisualGroup)
public:
    explicit elVisualGroup(uint32_t capacity = 0);
    ~elVisualGroup() override;

    // Appends a counted reference (a child added twice is listed twice), sets
    // the child's parent and marks the group changed.
    void add(elVisual* child);
    // Removes the first entry of the child; nothing when absent. The group is
    // not marked changed.
    void remove(elVisual* child);
    void removeAll();

    vectorfast<elSSP<elVisual>> children;
};
EL_BLOCK_POOL_BIND(elVisualGroup)
