/*
 * Groups hold counted child references, while children point back at their group without counting
 * it. add marks the group changed, but remove and removeAll do not.
 */
#include "engine/visual/visualgroup.h"

elVisualGroup::elVisualGroup(uint32_t capacity) {
    kind = kVisualKindGroup;
    renderOrder = 17;
    children.reserve(capacity);
}

elVisualGroup::~elVisualGroup() { removeAll(); }

void elVisualGroup::add(elVisual* child) {
    if (!child) return;
    children.push_back(elSSP<elVisual>(child));
    child->parent = this;
    markDirty();
}

void elVisualGroup::remove(elVisual* child) {
    for (uint32_t i = 0; i < children.size(); ++i) {
        if (children[i].get() != child) continue;
        child->parent = nullptr;
        // The entry goes before the reference drops, so the list never holds
        // a destroyed child.
        elSSP<elVisual> held = children[i];
        children.erase(children.begin() + i);
        return;
    }
}

void elVisualGroup::removeAll() {
    // A child's parent is cleared only while it still names this group, so a child since added to
    // another group keeps that link.
    for (elSSP<elVisual>& c : children)
        if (c && c->parent == this) c->parent = nullptr;
    children.clear();
}
