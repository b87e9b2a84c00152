/*
 * Implements the link tree and the parameter list behind the live link. A link enters the
 * manager's list when it is built. Its parent pointer and its parent's children vector are kept in
 * step by setParent, addChild, removeChild and detachFromTree. World transforms come from walking
 * the parent chain. Parameters are records appended by addParam and found by exact name, and the
 * manager reads them by index or by name.
 */
#include "engine/link/link.h"

#include <algorithm>
#include <string_view>

// Each type gives a printf format with one %s for the parameter's name; a value outside the enum
// gives "", so QUERY prints nothing for that parameter.
const char* elLinkParamTypeFormat(elLinkParamType type)
{
    switch (type) {
    case elLinkParamType::Bool: return "BOOL %s";
    case elLinkParamType::Float: return "FLOAT %s";
    case elLinkParamType::Int: return "INT %s";
    case elLinkParamType::Enum: return "ENUM %s";
    case elLinkParamType::Vec2: return "VEC2 %s";
    case elLinkParamType::Vec3: return "VEC3 %s";
    case elLinkParamType::Colour: return "COLOUR %s";
    case elLinkParamType::Matrix: return "MATRIX %s";
    case elLinkParamType::String: return "STRING %s";
    }
    return "";
}

// A null name is stored as "". Without a manager instance the link enters no list.
elLink::elLink(const char* n) : name(n ? n : "")
{
    if (elLinkManager* manager = elLinkManager::instance())
        manager->registerLink(this);
}

elLink::~elLink()
{
    detachFromTree();
}

void elLink::detachFromTree()
{
    // The list is copied and cleared first, so the loop never walks a vector that the children's
    // callbacks could change, and every child already sees this link without children.
    const std::vector<elLink*> orphans = children;
    children.clear();
    // Only children whose parent is still this link are made roots; a child that already names
    // another parent is left alone.
    for (elLink* c : orphans)
        if (c->parent == this) {
            c->parent = nullptr;
            c->onHierarchyChanged();
        }
    if (parent) {
        // The parent pointer is cleared before removeChild, so during that call this link already
        // reads as a root.
        elLink* p = parent;
        parent = nullptr;
        p->removeChild(this);
    }
}

const elLinkParam* elLink::getParam(int32_t index) const
{
    // Both negative indices and indices past the end give null; with three parameters, index 3
    // gives null.
    return index >= 0 && size_t(index) < params.size() ? &params[size_t(index)] : nullptr;
}

bool elLink::isSelfOrDescendant(const elLink* other) const
{
    // Walk up from `other`; the tree has no loops, and the walk is bounded
    // anyway by the number of links that could be above it.
    size_t guard = 0;
    // The guard caps the walk at 1 << 20 (1048576) steps.
    for (const elLink* p = other; p && guard < 1u << 20; p = p->parent, ++guard)
        if (p == this)
            return true;
    return false;
}

void elLink::setParent(elLink* p)
{
    // The pending name is dropped even when `p` is refused below.
    pendingParent.clear();
    // A parent below this link (or the link itself) would close a loop.
    if (p && isSelfOrDescendant(p))
        p = nullptr;
    // A parent refused above arrives here as null, so the link becomes a root instead of staying
    // under its old parent.
    if (!p) {
        if (parent) {
            elLink* old = parent;
            parent = nullptr;
            old->removeChild(this);
        }
    } else if (p != parent) {
        if (parent)
            parent->removeChild(this);
        p->addChild(this);
        parent = p;
    }
    onHierarchyChanged();
}

void elLink::addChild(elLink* child)
{
    if (child)
        children.push_back(child);
}

void elLink::removeChild(elLink* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end())
        children.erase(it);
}

void elLink::applyParentChain(elMatrix43& m)
{
    // Ancestors are applied one after another, from the nearest parent outward to the root.
    for (elLink* p = parent; p; p = p->parent) {
        elMatrix43 local;
        p->getTransform(local);
        local.applyTo(m);
    }
}

void elLink::getWorldTransform(elMatrix43& m)
{
    getTransform(m);
    applyParentChain(m);
}

void elLink::refreshChildren()
{
    // The children are copied so that a callback that changes the list does not disturb the loop.
    const std::vector<elLink*> list = children;
    for (elLink* c : list)
        c->onHierarchyChanged();
}

bool elLink::getParamGroup(std::string& out, const char* n)
{
    const elLinkParam* p = findParam(n);
    if (!p) {
        out = "General";
        return false;
    }
    // A found parameter still gets "General" unless groupNameOfFlags is overridden.
    groupNameOfFlags(out, p->flags);
    return true;
}

void elLink::addParam(void* value, elLinkParamType type, const char* n, uint32_t flags)
{
    // Names are not checked for duplicates; findParam returns only the first of them.
    params.push_back(elLinkParam{n ? n : "", value, type, flags});
}

const elLinkParam* elLink::findParam(const char* n) const
{
    // A null name matches nothing. Other names are compared byte for byte, case-sensitively.
    if (!n)
        return nullptr;
    const std::string_view wanted(n);
    for (const elLinkParam& p : params)
        if (std::string_view(p.name) == wanted)
            return &p;
    return nullptr;
}
