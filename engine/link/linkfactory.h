// elLinkFactory: makes live-link objects of one type for the link manager. A
// factory names the type and the group it is listed under, and makes a link
// of that type by name.
#pragma once

class elLink;

class elLinkFactory {
public:
    virtual ~elLinkFactory() = default;
    // The type name the link tool asks for ("TEXT", ...).
    virtual const char* getTypeName() const = 0;
    // The group the type is listed under.
    virtual const char* getGroupName() const = 0;
    // A new link of the type; null when the factory makes no more.
    virtual elLink* createLink(const char* name) = 0;
};
