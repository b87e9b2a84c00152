// elLink: an object the external editor reaches through the live link. A link
// has a name, a place in the link tree (parent and children, not counted) and
// named parameters that point at the owner's own values. The link manager
// writes a parameter and then tells the link through onParamChanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"

enum class elLinkParamType : int32_t {
    Bool = 0,
    Float = 1,
    Int = 2,
    Enum = 3,
    Vec2 = 4,
    Vec3 = 5,
    Colour = 6,
    Matrix = 7,
    String = 8,
};

// The text a type prints as in the parameter listing ("FLOAT %s" ...).
const char* elLinkParamTypeFormat(elLinkParamType type);

struct elLinkParam {
    std::string name;
    void* value = nullptr;  // the owner's value, of the type below
    elLinkParamType type = elLinkParamType::Float;
    uint32_t flags = 0;
};

class elLink : public virtual elSSPBase {
public:
    explicit elLink(const char* name);
    ~elLink() override;
    elLink(const elLink&) = delete;
    elLink& operator=(const elLink&) = delete;

    // The parameter record by index; null past the end.
    virtual const elLinkParam* getParam(int32_t index) const;
    virtual void setParent(elLink* parent);
    virtual void addChild(elLink* child);
    virtual void removeChild(elLink* child);
    // After the manager wrote a new value into the parameter.
    virtual void onParamChanged(const elLinkParam& param) {}
    virtual void describeParam(std::string& out, const char* name) { out.clear(); }
    virtual void setTransform(const elMatrix43& m) {}
    virtual void getTransform(elMatrix43& m) { m.setIdentity(); }
    virtual void refresh() {}
    // The transform of this link through its parents.
    virtual void getWorldTransform(elMatrix43& m);
    // The group name of the named parameter; false when there is no such one.
    virtual bool getParamGroup(std::string& out, const char* name);
    virtual void groupNameOfFlags(std::string& out, uint32_t flags) { out = "General"; }
    virtual void getStatusText(std::string& out) { out.clear(); }
    virtual void start() {}
    virtual void stop() {}
    virtual void flush() {}
    virtual void unregister() {}

    void addParam(void* value, elLinkParamType type, const char* name, uint32_t flags);
    int32_t paramCount() const { return int32_t(params.size()); }
    const elLinkParam* findParam(const char* name) const;
    // The parent applies its whole chain to m (m first, then the chain).
    void applyParentChain(elMatrix43& m);
    // Refreshes every child link.
    void refreshChildren();

    std::string name;
    elLink* parent = nullptr;
    std::vector<elLink*> children;
    std::vector<elLinkParam> params;
};

// The manager's side of parameter edits.
struct elLinkManager {
    // Parses `text` into the named parameter of the link (numbers separated
    // by spaces; booleans as numbers; strings whole) and then calls
    // onParamChanged. False when the link has no such parameter or a number
    // does not parse or is not finite (the value is then left as it was).
    static bool writeParam(elLink& link, const char* name, const char* text);
};
