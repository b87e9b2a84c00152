// The editor's commands, answered by the link manager.
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/link/linkfactory.h"
#include "engine/link/linkmanager.h"
#include "engine/link/linktokens.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"

namespace {

// Degrees times this gives radians; 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453293f;
// This is an exclusive bound, so SETCAMFOV accepts 179.9 and refuses 180.
constexpr float kMaxFovDegrees = 180.0f;

void reply(const char* text) { elSceneLink::send(text); }
void reply(const std::string& text) { elSceneLink::send(text.c_str()); }

// Only ASCII 'A'..'Z' are folded, and other bytes must match exactly; "Cars" equals "CARS". A null
// `b` compares as the empty string.
bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b ? b : "");
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(other[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Three numbers; false when a token is missing or a number not finite.
bool readTriple(elLinkTokenReader& reader, float out[3])
{
    // The loop stops at the first bad number; entries read before it are already written to `out`.
    for (int i = 0; i < 3; ++i)
        if (!reader.nextFloat(out[i]) || !std::isfinite(out[i]))
            return false;
    return true;
}

// Angles come as x, y, z in degrees: y becomes the yaw, x the pitch and z the roll. So (0, 90, 0)
// is a quarter turn of yaw only.
elMatrix43 rotationFromDegrees(const float angles[3])
{
    elMatrix43 m;
    m.setYawPitchRoll(angles[1] * kDegreesToRadians, angles[0] * kDegreesToRadians, angles[2] * kDegreesToRadians);
    return m;
}

// A temporary link of the factory's type, made to read its parameters.
struct temporaryLink {
    // The link is created with an empty name; a factory that creates nothing leaves `link` null,
    // and the destructor then does nothing.
    temporaryLink(elLinkManager& m, elLinkFactory& f) : manager(m), factory(f), link(f.create("")) {}
    ~temporaryLink()
    {
        if (!link)
            return;
        // A local elSSP holds the link through the teardown, as DESTROY does. The link releases
        // its own things first, then leaves the tree, the factory and finally the manager's list.
        elSSP<elLink> keep(link.get());
        link->unregister();
        link->detachFromTree();
        factory.forget(link.get());
        manager.removeLink(link.get());
    }
    elLinkManager& manager;
    elLinkFactory& factory;
    elSSP<elLink> link;
};

}  // namespace

// The first token is the command, matched case-sensitively. Every reply ends in "\r\n;". Commands
// that name a link look it up with findLink.
bool elLinkManager::handleCommand(const char* line)
{
    elLinkTokenReader reader(line);
    std::string commandText;
    reader.command(commandText);
    // Compared as views: the length first, then the bytes.
    const std::string_view command(commandText);

    if (command == "GETGROUPS") {
        // A set sorts the group names and drops duplicates, so factories in groups "B", "A", "B"
        // answer "A B \r\n;".
        std::set<std::string> groups;
        for (elLinkFactory* f : factories)
            groups.insert(f->getGroup());
        std::string text;
        for (const std::string& g : groups)
            text += g + " ";
        reply(text + "\r\n;");
        return true;
    }
    if (command == "GETFACTORIES") {
        std::string group;
        // The group token is optional. With it, only factories whose group matches ignoring ASCII
        // case are listed.
        const bool filtered = reader.next(group);
        std::string text;
        for (elLinkFactory* f : factories)
            if (!filtered || equalsIgnoringCase(group, f->getGroup()))
                text += std::string(f->getType()) + " ";
        reply(text + "\r\n;");
        return true;
    }
    if (command == "GETLINKS") {
        std::string text;
        // Names are listed in the manager's list order, each followed by a space.
        for (const elSSP<elLink>& l : links)
            text += l->name + " ";
        reply(text + "\r\n;");
        return true;
    }
    if (command == "QUERYCOUNT") {
        std::string type;
        if (!reader.next(type)) {
            reply(":BAD TYPE!\r\n;");
            return false;
        }
        elLinkFactory* factory = findFactory(type.c_str());
        if (!factory) {
            // One send: a reply in small pieces waits on the peer's acknowledgements.
            reply(":NOT FOUND!\r\n;:BAD TYPE!\r\n;");
            return false;
        }
        // The temporary link exists only to count its parameters and is torn down when `temp`
        // leaves this block.
        temporaryLink temp(*this, *factory);
        char text[64];
        std::snprintf(text, sizeof text, "%d:OK\r\n;", temp.link ? temp.link->paramCount() : 0);
        reply(text);
        return true;
    }
    if (command == "QUERY") {
        std::string type;
        elLinkFactory* factory = reader.next(type) ? findFactory(type.c_str()) : nullptr;
        if (!factory) {
            reply(":NOT FOUND!\r\n;");
            return false;
        }
        temporaryLink temp(*this, *factory);
        std::string text;
        const int32_t count = temp.link ? temp.link->paramCount() : 0;
        // Two parameters, a Bool "on" and a Float "speed", answer "BOOL on|FLOAT speed:OK\r\n;".
        for (int32_t i = 0; i < count; ++i) {
            const elLinkParam* p = temp.link->getParam(i);
            char piece[320];
            // snprintf cuts a piece at 319 characters, so a very long parameter name is shortened
            // in the listing.
            std::snprintf(piece, sizeof piece, elLinkParamTypeFormat(p->type), p->name.c_str());
            text += piece;
            if (i + 1 < count)
                text += "|";
        }
        reply(text + ":OK\r\n;");
        return true;
    }
    if (command == "DESTROY") {
        std::string name;
        elLink* link = reader.next(name) ? findLink(name) : nullptr;
        if (!link) {
            reply("Not found.\r\n;");
            return false;
        }
        // The link is held through the teardown so that it outlives its own unregister and
        // removeLink calls.
        elSSP<elLink> keep(link);
        link->unregister();
        // The factory may still hold the link: it leaves the tree now, so no
        // parent or child keeps pointing at it.
        link->detachFromTree();
        removeLink(link);
        reply("OK\r\n;");
        return true;
    }
    if (command == "CREATE") {
        std::string type, name;
        const bool haveType = reader.next(type);
        const bool haveName = reader.next(name);
        // Both the type and the name tokens must be present before the factory is looked up.
        elLinkFactory* factory = haveType && haveName ? findFactory(type.c_str()) : nullptr;
        if (!factory) {
            reply("Not found.\r\n;");
            return false;
        }
        // The editor is unauthenticated: the number of links it may make is
        // bounded. A link refused for room is answered with why, not as an
        // unknown type.
        if (links.size() >= kLinkCap) {
            reply(std::string(kLinkCapRefusal) + "\r\n;");
            return false;
        }
        // When the factory makes no link, its own refusal text is sent as the reply.
        if (!factory->create(name.c_str())) {
            reply(std::string(factory->refusal()) + "\r\n;");
            return false;
        }
        reply("OK\r\n;");
        return true;
    }
    if (command == "RENAME") {
        std::string from, to;
        if (!reader.next(from)) {
            reply("RENAME had bad parameters for name.\r\n;");
            return false;
        }
        if (!reader.next(to)) {
            reply("RENAME had bad parameters for new name.\r\n;");
            return false;
        }
        // The new name is checked before the old one, so renaming a link to its own name is
        // answered with "already exists".
        if (findLink(to)) {
            reply("RENAME but link with this name already exists - Restart Game View.\r\n;");
            return false;
        }
        elLink* link = findLink(from);
        if (!link) {
            reply("RENAME didn't find the link to rename - Restart Game View.\r\n;");
            return false;
        }
        link->name = to;
        reply("OK\r\n;");
        return true;
    }
    if (command == "START_ALL" || command == "STOP_ALL" || command == "FLUSH_ALL") {
        // The list is copied, so a link that changes the manager's list from start, stop or flush
        // does not disturb the loop.
        const std::vector<elSSP<elLink>> list = links;
        for (const elSSP<elLink>& l : list) {
            if (command == "START_ALL")
                l->start();
            else if (command == "STOP_ALL")
                l->stop();
            else
                l->flush();
        }
        reply("OK\r\n;");
        return true;
    }
    if (command == "SETTRANSFORM") {
        std::string name;
        elLink* link = reader.next(name) ? findLink(name) : nullptr;
        float position[3], angles[3];
        // Kept as the editor knows it: the reply names the command "SETTRANFORM".
        if (!link || !readTriple(reader, position) || !readTriple(reader, angles)) {
            reply("SETTRANFORM: Link Not Found\r\n;");
            return false;
        }
        elMatrix43 m = rotationFromDegrees(angles);
        // Rows 0..2 hold the rotation and row 3 the position.
        m.row[3] = elVec3(position[0], position[1], position[2]);
        elSSP<elLink> keep(link);
        link->setTransform(m);
        reply("OK\r\n;");
        return true;
    }
    if (command == "SETCAMFOV") {
        float fov = 0.0f;
        // A field of view of no width, or of half a turn or more, makes no picture.
        if (!reader.nextFloat(fov) || !std::isfinite(fov) || fov <= 0.0f || fov >= kMaxFovDegrees) {
            reply("SETCAMFOV: Bad Data\r\n;");
            return false;
        }
        // Both camera commands act on the default viewport's camera only.
        elViewport* view = elViewportManager::instance().getDefaultViewport();
        if (!view || !view->camera) {
            reply("SETCAMFOV: No Viewport?\r\n;");
            return false;
        }
        view->camera->setFov(fov);
        reply("OK\r\n;");
        return true;
    }
    if (command == "SETCAMTRANSFORM") {
        float position[3], angles[3];
        // Kept as the editor knows it: the replies name the command "SETCAMTRANFORM".
        if (!readTriple(reader, position) || !readTriple(reader, angles)) {
            reply("SETCAMTRANFORM: Bad Data\r\n;");
            return false;
        }
        elViewport* view = elViewportManager::instance().getDefaultViewport();
        if (!view || !view->camera) {
            reply("SETCAMTRANFORM: No Viewport?\r\n;");
            return false;
        }
        const elMatrix43 r = rotationFromDegrees(angles);
        elMatrix43& m = view->camera->transform;
        // The camera looks along the negated third row of the rotation, with world up as (0, 1,
        // 0).
        m.setLookDirection(-r.row[2], elVec3(0.0f, 1.0f, 0.0f));
        m.row[3] = elVec3(position[0], position[1], position[2]);
        reply("OK\r\n;");
        return true;
    }
    if (command == "SET") {
        std::string name, param;
        elLink* link = reader.next(name) ? findLink(name) : nullptr;
        if (!link) {
            reply("Not found.\r\n;");
            return false;
        }
        // A missing parameter name answers "Param not found." but still returns true.
        if (!reader.next(param)) {
            reply("Param not found.\r\n;");
            return true;
        }
        elSSP<elLink> keep(link);
        std::string refusal;
        // Everything after the parameter name is passed on as the value text.
        const bool written = writeParam(*link, param.c_str(), reader.rest(), &refusal);
        // A value the link refused is answered with its reason.
        if (!written && !refusal.empty())
            reply(refusal + "\r\n;");
        else
            reply(written ? "OK\r\n;" : "Param not found.\r\n;");
        return true;
    }
    if (command == "SETPARENT") {
        std::string name, parentName;
        elLink* link = reader.next(name) ? findLink(name) : nullptr;
        if (!link) {
            reply("NOT FOUND!\r\n;");
            return false;
        }
        // Without a parent token nothing changes, and the answer is still "OK".
        if (reader.next(parentName)) {
            // The literal "NULL" makes the link a root.
            if (parentName == "NULL") {
                link->setParent(nullptr);
            } else if (elLink* parent = findLink(parentName)) {
                // A link under itself or under one of its own descendants
                // would close a loop in the tree.
                if (link->isSelfOrDescendant(parent)) {
                    reply("NOT FOUND!\r\n;");
                    return false;
                }
                link->setParent(parent);
            } else {
                // A parent name not yet in the list is kept as pending, and the link stays where
                // it is.
                link->pendingParent = parentName;
            }
        }
        reply("OK\r\n;");
        return true;
    }
    if (command == "GET") {
        std::string name, param;
        elLink* link = reader.next(name) ? findLink(name) : nullptr;
        if (!link) {
            reply(":Not Found\r\n;");
            return false;
        }
        // The parameter name is matched case-sensitively through findParam.
        const elLinkParam* p = reader.next(param) ? link->findParam(param.c_str()) : nullptr;
        if (!p) {
            reply(":Not Found\r\n;");
            return true;
        }
        // The answer is the value text followed by ":OK\r\n;".
        reply(formatParamValue(*p) + ":OK\r\n;");
        return true;
    }
    if (command == "GETPARAMINFO" || command == "GETPARAMGROUP") {
        std::string name, param;
        elLink* link = reader.next(name) ? findLink(name) : nullptr;
        if (!link) {
            reply(":ERROR\r\n;");
            return false;
        }
        if (!reader.next(param)) {
            reply(":ERROR\r\n;");
            return true;
        }
        std::string text;
        if (command == "GETPARAMINFO")
            link->describeParam(text, param.c_str());
        else
            link->getParamGroup(text, param.c_str());
        // With the default describeParam the text is empty, so GETPARAMINFO answers ":OK\r\n;"
        // alone.
        reply(text + ":OK\r\n;");
        return true;
    }
    // A command word matching none of the branches above is not handled here.
    return false;
}
