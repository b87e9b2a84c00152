#include "engine/link/link.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/math/vec.h"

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

elLink::elLink(const char* n) : name(n ? n : "") {}

elLink::~elLink()
{
    for (elLink* c : children)
        if (c->parent == this)
            c->parent = nullptr;
    if (parent)
        parent->removeChild(this);
}

const elLinkParam* elLink::getParam(int32_t index) const
{
    return index >= 0 && size_t(index) < params.size() ? &params[size_t(index)] : nullptr;
}

void elLink::setParent(elLink* p)
{
    if (p == this)
        return;
    if (parent)
        parent->removeChild(this);
    parent = p;
    if (p)
        p->addChild(this);
}

void elLink::addChild(elLink* child)
{
    if (child && std::find(children.begin(), children.end(), child) == children.end())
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
    // A chain that loops back on itself stops after a bounded depth.
    int depth = 0;
    for (elLink* p = parent; p && depth < 64; p = p->parent, ++depth) {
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
    for (elLink* c : children)
        c->refresh();
}

bool elLink::getParamGroup(std::string& out, const char* n)
{
    const elLinkParam* p = findParam(n);
    if (!p)
        return false;
    groupNameOfFlags(out, p->flags);
    return true;
}

void elLink::addParam(void* value, elLinkParamType type, const char* n, uint32_t flags)
{
    params.push_back(elLinkParam{n ? n : "", value, type, flags});
}

const elLinkParam* elLink::findParam(const char* n) const
{
    if (!n)
        return nullptr;
    for (const elLinkParam& p : params)
        if (p.name == n)
            return &p;
    return nullptr;
}

namespace {

// Up to `count` finite numbers separated by spaces or commas.
bool parseNumbers(const char* text, float* out, int count)
{
    const char* s = text;
    for (int i = 0; i < count; ++i) {
        while (*s == ' ' || *s == ',' || *s == '\t')
            ++s;
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        if (end == s || !std::isfinite(v))
            return false;
        out[i] = v;
        s = end;
    }
    return true;
}

}  // namespace

bool elLinkManager::writeParam(elLink& link, const char* n, const char* text)
{
    const elLinkParam* p = link.findParam(n);
    if (!p || !p->value || !text)
        return false;
    float v[16] = {};
    switch (p->type) {
    case elLinkParamType::Bool:
        if (!parseNumbers(text, v, 1))
            return false;
        *static_cast<bool*>(p->value) = v[0] > 0.0f;
        break;
    case elLinkParamType::Float:
        if (!parseNumbers(text, v, 1))
            return false;
        *static_cast<float*>(p->value) = v[0];
        break;
    case elLinkParamType::Int:
    case elLinkParamType::Enum:
        if (!parseNumbers(text, v, 1) || !(std::fabs(v[0]) < 2147483520.0f))
            return false;
        *static_cast<int32_t*>(p->value) = int32_t(v[0]);
        break;
    case elLinkParamType::Vec2:
        if (!parseNumbers(text, v, 2))
            return false;
        *static_cast<elVec2*>(p->value) = elVec2(v[0], v[1]);
        break;
    case elLinkParamType::Vec3:
        if (!parseNumbers(text, v, 3))
            return false;
        *static_cast<elVec3*>(p->value) = elVec3(v[0], v[1], v[2]);
        break;
    case elLinkParamType::Colour:
        if (!parseNumbers(text, v, 4))
            return false;
        *static_cast<elVec4*>(p->value) = elVec4(v[0], v[1], v[2], v[3]);
        break;
    case elLinkParamType::Matrix: {
        if (!parseNumbers(text, v, 12))
            return false;
        elMatrix43& m = *static_cast<elMatrix43*>(p->value);
        for (int r = 0; r < 4; ++r)
            m.row[r] = elVec3(v[r * 3], v[r * 3 + 1], v[r * 3 + 2]);
        break;
    }
    case elLinkParamType::String:
        *static_cast<std::string*>(p->value) = text;
        break;
    }
    link.onParamChanged(*p);
    return true;
}
