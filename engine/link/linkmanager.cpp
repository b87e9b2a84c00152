/*
 * Publishes one manager and holds the live links and the factories the editor may name, turning
 * editor text into parameter values and back. registerLink attaches any root link waiting for the
 * new link's name before listing it. removeLink and the destructor take links off the list while a
 * local copy keeps each one alive, so a dying link still sees a consistent list. writeParam hands
 * each parameter of a name to writeParamValue, which parses tokens by type, lets the link refuse
 * the value, stores it and notifies the link; formatParamValue renders one stored value as text.
 */
#include "engine/link/linkmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math/vec.h"
#include "engine/link/linkfactory.h"
#include "engine/link/linktokens.h"

elLinkManager::elLinkManager()
{
    // Only the first manager made is published; a later one stays unpublished, and its destructor
    // then leaves the published pointer alone.
    if (!s_instance)
        s_instance = this;
}

elLinkManager::~elLinkManager()
{
    if (s_instance == this)
        s_instance = nullptr;
    // Drop the list's uses one by one: a link whose last use this was may
    // still look at the list while it goes.
    std::vector<elSSP<elLink>> gone;
    gone.swap(links);
    gone.clear();
    factories.clear();
}

void elLinkManager::registerLink(elLink* link)
{
    if (!link)
        return;
    if (!link->name.empty())
        for (const elSSP<elLink>& o : links)
            if (o && !o->parent && o->pendingParent == link->name && o.get() != link) {
                o->setParent(link);
                o->pendingParent.clear();
                break;
            }
    // Appended after the search, so the list keeps creation order; registering the same link twice
    // lists it twice.
    links.push_back(elSSP<elLink>(link));
}

void elLinkManager::removeLink(elLink* link)
{
    for (auto it = links.begin(); it != links.end(); ++it)
        if (it->get() == link) {
            // The copy holds the link alive until erase has returned, so a last use does not end
            // the link while the vector is mid-erase.
            elSSP<elLink> keep = *it;
            links.erase(it);
            return;
        }
}

elLink* elLinkManager::findLink(const char* name) const
{
    return name ? findLink(std::string_view(name)) : nullptr;
}

elLink* elLinkManager::findLink(std::string_view name) const
{
    for (const elSSP<elLink>& l : links)
        if (l && std::string_view(l->name) == name)
            return l.get();
    return nullptr;
}

elLinkManager::elLinkFactory* elLinkManager::findFactory(const char* type) const
{
    if (!type)
        return nullptr;
    // Exact, case-sensitive comparison; when two factories report the same type, the one
    // registered first wins.
    for (elLinkFactory* f : factories)
        if (std::string(f->getType()) == type)
            return f;
    return nullptr;
}

void elLinkManager::registerFactory(elLinkFactory* factory)
{
    // The linear find keeps each factory once, so calling enterManager twice adds nothing.
    if (factory && std::find(factories.begin(), factories.end(), factory) == factories.end())
        factories.push_back(factory);
}

void elLinkManager::unregisterFactory(elLinkFactory* factory)
{
    auto it = std::find(factories.begin(), factories.end(), factory);
    if (it != factories.end())
        factories.erase(it);
}

namespace {

// `count` numbers by the float rule; every one must be finite.
bool readFloats(elLinkTokenReader& reader, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        float v = 0.0f;
        // A missing token leaves the value 0, as a token without a number does.
        reader.nextFloat(v);
        // NaN or infinity stops the read at the first bad number; earlier slots of out may already
        // be written, but callers store nothing unless every number passes.
        if (!std::isfinite(v))
            return false;
        out[i] = v;
    }
    return true;
}

}  // namespace

bool elLinkManager::writeParamValue(elLink& link, const elLinkParam& p, const char* text, std::string* refusal)
{
    elLinkTokenReader reader(text);
    // Twelve floats covers the largest type read, the 4x3 matrix; zeroed so unread slots hold 0.
    float v[12] = {};
    // A parameter without storage reads nothing but still reaches onParamChanged and returns true.
    if (p.value) {
        switch (p.type) {
        case elLinkParamType::Bool: {
            int32_t i = 0;
            reader.nextInt(i);
            *static_cast<bool*>(p.value) = i > 0;
            break;
        }
        case elLinkParamType::Float:
            if (!readFloats(reader, v, 1))
                return false;
            *static_cast<float*>(p.value) = v[0];
            break;
        case elLinkParamType::Int:
        case elLinkParamType::Enum: {
            int32_t i = 0;
            reader.nextInt(i);
            // The link may veto the parsed integer; its reason goes to refusal only when the
            // caller passed one, and the stored value stays as it was.
            if (const char* why = link.refuseValue(p, i)) {
                if (refusal)
                    *refusal = why;
                return false;
            }
            *static_cast<int32_t*>(p.value) = i;
            break;
        }
        case elLinkParamType::Vec2:
            if (!readFloats(reader, v, 2))
                return false;
            *static_cast<elVec2*>(p.value) = elVec2(v[0], v[1]);
            break;
        case elLinkParamType::Vec3:
            if (!readFloats(reader, v, 3))
                return false;
            *static_cast<elVec3*>(p.value) = elVec3(v[0], v[1], v[2]);
            break;
        case elLinkParamType::Colour:
            if (!readFloats(reader, v, 4))
                return false;
            *static_cast<elVec4*>(p.value) = elVec4(v[0], v[1], v[2], v[3]);
            break;
        case elLinkParamType::Matrix: {
            if (!readFloats(reader, v, 12))
                return false;
            elMatrix43& m = *static_cast<elMatrix43*>(p.value);
            for (int r = 0; r < 4; ++r)
                m.row[r] = elVec3(v[r * 3], v[r * 3 + 1], v[r * 3 + 2]);
            break;
        }
        case elLinkParamType::String: {
            std::string token;
            reader.next(token);
            if (const char* why = link.refuseText(p, token)) {
                if (refusal)
                    *refusal = why;
                return false;
            }
            *static_cast<std::string*>(p.value) = token;
            break;
        }
        default:
            // Types the link does not know are not read but still reported.
            break;
        }
    }
    link.onParamChanged(p);
    return true;
}

bool elLinkManager::writeParam(elLink& link, const char* name, const char* text, std::string* refusal)
{
    if (!name)
        return false;
    bool any = false;
    const std::string_view wanted(name);
    // By index: onParamChanged may add parameters.
    for (size_t i = 0; i < link.params.size(); ++i) {
        if (std::string_view(link.params[i].name) != wanted)
            continue;
        // A copy, not a reference: onParamChanged may grow params and move the element a reference
        // would point to.
        const elLinkParam p = link.params[i];
        // Null text reads as empty, so number types read 0. A refusal for one match does not stop
        // later matches, and refusal ends up holding the last reason given.
        if (writeParamValue(link, p, text ? text : "", refusal))
            any = true;
    }
    return any;
}

std::string elLinkManager::formatParamValue(const elLinkParam& p)
{
    char text[256];
    text[0] = '\0';
    // No storage gives just the line end.
    if (!p.value)
        return "\r\n";
    switch (p.type) {
    case elLinkParamType::Bool:
        std::snprintf(text, sizeof text, "%d\r\n", *static_cast<const bool*>(p.value) ? 1 : 0);
        break;
    case elLinkParamType::Float:
        // "%f" prints six decimals, so 0.5 becomes "0.500000".
        std::snprintf(text, sizeof text, "%f\r\n", double(*static_cast<const float*>(p.value)));
        break;
    case elLinkParamType::Int:
    case elLinkParamType::Enum:
        std::snprintf(text, sizeof text, "%d\r\n", int(*static_cast<const int32_t*>(p.value)));
        break;
    case elLinkParamType::Vec2: {
        const elVec2& v = *static_cast<const elVec2*>(p.value);
        std::snprintf(text, sizeof text, "%f %f\r\n", double(v.x), double(v.y));
        break;
    }
    case elLinkParamType::Vec3: {
        const elVec3& v = *static_cast<const elVec3*>(p.value);
        std::snprintf(text, sizeof text, "%f %f %f\r\n", double(v.x), double(v.y), double(v.z));
        break;
    }
    case elLinkParamType::Colour: {
        const elVec4& v = *static_cast<const elVec4*>(p.value);
        std::snprintf(text, sizeof text, "%f %f %f %f\r\n", double(v.x), double(v.y), double(v.z), double(v.w));
        break;
    }
    case elLinkParamType::Matrix:
        std::snprintf(text, sizeof text, "TODO!\r\n");
        break;
    case elLinkParamType::String:
        std::snprintf(text, sizeof text, "%s\r\n", static_cast<const std::string*>(p.value)->c_str());
        break;
    default:
        break;
    }
    // Types without a case return an empty string.
    return text;
}
