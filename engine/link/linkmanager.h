// elLinkManager: every live link in creation order and the link factories the
// editor may name by type. It is the scene link's first listener and answers
// the editor's commands (linkcommands.cpp). One manager exists while the
// scene-link server does; it is reached through instance().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/link/link.h"
#include "engine/link/scenelink.h"

class elLinkFactory;

class elLinkManager : public elSceneLink::listener {
public:
    using elLinkFactory = ::elLinkFactory;

    // Live links the editor may make at most; "CREATE" beyond them is refused
    // with this reply.
    static constexpr size_t kLinkCap = 4096;
    static constexpr const char* kLinkCapRefusal = "CREATE past the link limit.";

    // Becomes the published manager when there is none.
    elLinkManager();
    // Drops every link in the list; no longer published.
    ~elLinkManager() override;

    static elLinkManager* instance() { return s_instance; }

    // Attaches the first root link waiting for this link's name, then lists it.
    void registerLink(elLink* link);
    // Takes the first occurrence off the list (dropping the list's use).
    void removeLink(elLink* link);
    // The first live link of exactly that name, or null.
    elLink* findLink(const char* name) const;
    elLink* findLink(std::string_view name) const;
    elLink* findLink(const std::string& name) const { return findLink(std::string_view(name)); }
    elLinkFactory* findFactory(const char* type) const;
    // Once each; removing an absent factory does nothing.
    void registerFactory(elLinkFactory* factory);
    void unregisterFactory(elLinkFactory* factory);

    // Every line of a command it knows gets one whole reply, so that an editor
    // never waits for one that will not come: a missing name is answered as an
    // unknown one.
    bool handleCommand(const char* line) override;

    // Reads the parameter's value from `text` by its type (the live link's
    // tokens) into its storage and calls onParamChanged. A token without a
    // number reads 0; a value that is not a finite number is refused and the
    // parameter left as it was. False when refused; a value the link refuses
    // (refuseValue) leaves its reason in `refusal`.
    static bool writeParamValue(elLink& link, const elLinkParam& param, const char* text,
                                std::string* refusal = nullptr);
    // writeParamValue for every parameter of that name; true when any was set.
    static bool writeParam(elLink& link, const char* name, const char* text, std::string* refusal = nullptr);
    // The value text of a parameter as "GET" sends it, without the line end.
    static std::string formatParamValue(const elLinkParam& param);

    std::vector<elLinkFactory*> factories;
    std::vector<elSSP<elLink>> links;

private:
    static inline elLinkManager* s_instance = nullptr;
};
