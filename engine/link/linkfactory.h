// elLinkFactory: makes live links of one type by name for the editor and keeps
// the links it made. A factory is a single global object; those the editor may
// use by type ("GETFACTORIES", "CREATE", "QUERY") enter the link manager's
// factory list, the others are called directly by the code that needs them.
#pragma once

#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/link/link.h"

class elLinkFactory {
public:
    elLinkFactory() = default;
    // Leaves the link manager's factory list and drops the links it kept.
    virtual ~elLinkFactory();
    elLinkFactory(const elLinkFactory&) = delete;
    elLinkFactory& operator=(const elLinkFactory&) = delete;

    // The type the editor names ("PARTICLE", "MODEL" ...).
    virtual const char* getType() const = 0;
    // The group the type is listed under ("VFX", "GFX", "UI").
    virtual const char* getGroup() const = 0;
    // A new link of that name: it has entered the link list by itself and is
    // kept in this factory's list (one more use). Null when the factory refuses
    // (a budget spent).
    virtual elLink* create(const char* name) = 0;
    // Why create() made no link, as the editor reads it.
    virtual const char* refusal() const { return "CREATE refused."; }

    // Joins the current link manager's factory list (once; nothing without a
    // manager). Factories the editor may name call it when made.
    void enterManager();
    // Leaves the current link manager's factory list.
    void leaveManager();

    // Keeps a new link (one more use) and hands it back.
    elLink* keep(elLink* link);
    // Lets the first use of the link in this factory's list go.
    void forget(elLink* link);

    std::vector<elSSP<elLink>> links;
};
