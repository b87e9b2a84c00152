// Text items placed and edited from scene files through the live link: the
// factory of "TEXT" links (group "UI") and the link, which shows one text item
// and forwards the link operations to it.
#pragma once

#include <cstddef>

#include "engine/link/link.h"
#include "engine/link/linkfactory.h"
#include "engine/ui/uiitemtext.h"

class elUIItemTextLink;

class elUIItemTextManager : public elLinkFactory {
public:
    // A peer may ask for links without end: the factory makes this many at most.
    static constexpr size_t kMaxLinks = 256;

    // The one factory the scene-link state makes; made when absent.
    static elUIItemTextManager& create();
    static elUIItemTextManager* instance() { return s_instance; }

    elUIItemTextManager();
    ~elUIItemTextManager() override;
    const char* getType() const override { return "TEXT"; }
    const char* getGroup() const override { return "UI"; }
    elLink* create(const char* name) override;

private:
    static inline elUIItemTextManager* s_instance = nullptr;
};

class elUIItemTextLink : public elLink {
public:
    // The text a new link shows, as spelled.
    static constexpr const char* kDefaultText = "This is a elUIItemTestLink test";

    elUIItemTextLink(const char* name, elUIItemTextManager* factory);
    ~elUIItemTextLink() override;

    void onParamChanged(const elLinkParam& param) override;
    const char* linkName() const;
    void setTransform(const elMatrix43& m) override;
    void getTransform(elMatrix43& m) override;
    void start() override;
    void stop() override;
    void getTypeName(std::string& out) override;
    // The link tool destroys the link: it leaves the factory and drops its item.
    void unregister() override;

    elSSP<elUIItemText> item;
    elUIItemTextManager* factory = nullptr;  // not owned
};
