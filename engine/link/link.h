// elLink: an object the external editor reaches through the live link. A link
// has a name, a place in the link tree (parent and children) and named
// parameters that point at the owner's own values. The link manager writes a
// parameter and then tells the link through onParamChanged.
//
// Parent and children are plain pointers: a link leaving the tree (its
// destruction, or "DESTROY") detaches itself from its parent and makes its
// children roots, so no pointer outlives the link it names.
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
    std::string name;       // case-sensitive
    void* value = nullptr;  // the owner's value, of the type below
    elLinkParamType type = elLinkParamType::Float;
    uint32_t flags = 0;     // bits naming the parameter's group
};

class elLink : public virtual elSSPBase {
public:
    // Enters the link manager's list (when a manager exists).
    explicit elLink(const char* name);
    ~elLink() override;
    elLink(const elLink&) = delete;
    elLink& operator=(const elLink&) = delete;

    // The parameter record by index; null past the end.
    virtual const elLinkParam* getParam(int32_t index) const;
    // Clears the pending parent name, moves the link under `parent` (null:
    // makes it a root), then onHierarchyChanged.
    virtual void setParent(elLink* parent);
    virtual void addChild(elLink* child);
    // Removes the first occurrence; nothing when absent.
    virtual void removeChild(elLink* child);
    // Before the manager writes an integer value into the parameter: a reason
    // the link will not take it (the value is then not written), null when it
    // takes it.
    virtual const char* refuseValue(const elLinkParam& param, int32_t value) { return nullptr; }
    // The same for a text value.
    virtual const char* refuseText(const elLinkParam& param, const std::string& value) { return nullptr; }
    // After the manager wrote a new value into the parameter.
    virtual void onParamChanged(const elLinkParam& param) {}
    // Free information text about a parameter.
    virtual void describeParam(std::string& out, const char* name) { out.clear(); }
    virtual void setTransform(const elMatrix43& m) {}
    virtual void getTransform(elMatrix43& m) { m.setIdentity(); }
    // After the parent changed.
    virtual void onHierarchyChanged() {}
    // The transform of this link through its parents.
    virtual void getWorldTransform(elMatrix43& m);
    // The group name of the first parameter of that name; "General" and false
    // when there is none.
    virtual bool getParamGroup(std::string& out, const char* name);
    // The group name of a parameter's flags.
    virtual void groupNameOfFlags(std::string& out, uint32_t flags) { out = "General"; }
    // Shown beside the name in the scene-link state's link list.
    virtual void getTypeName(std::string& out) { out.clear(); }
    virtual void start() {}
    virtual void stop() {}
    virtual void flush() {}
    // Releases what the link owns before it leaves the link list.
    virtual void unregister() {}

    void addParam(void* value, elLinkParamType type, const char* name, uint32_t flags);
    int32_t paramCount() const { return int32_t(params.size()); }
    const elLinkParam* findParam(const char* name) const;
    // The parent applies its whole chain to m (m first, then the chain).
    void applyParentChain(elMatrix43& m);
    // onHierarchyChanged of every child.
    void refreshChildren();
    // True when `other` is this link or lies below it.
    bool isSelfOrDescendant(const elLink* other) const;
    // Leaves the parent's children and makes every child a root.
    void detachFromTree();

    std::string name;
    std::string pendingParent;  // a parent asked for by name before it existed
    elLink* parent = nullptr;
    std::vector<elLink*> children;
    std::vector<elLinkParam> params;
};

// The manager is declared beside the links: every link enters it.
#include "engine/link/linkmanager.h"
