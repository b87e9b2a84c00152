// UI screens placed and edited from the external editor through the live link:
// the factory of "SCREEN" links (group "UI") and the link, which owns one
// screen on the default view, drawn through a 2D group that carries the
// screen's place in 3D, and forwards the link operations to the screen.
// The factory does not join the link manager's factory list: screen links are
// made by code that calls it directly.
#pragma once

#include <string>

#include "engine/link/link.h"
#include "engine/link/linkfactory.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"

class elUIScreenManager : public elLinkFactory {
public:
    static constexpr const char* kType = "SCREEN";
    static constexpr const char* kGroup = "UI";

    // The one factory; made when absent.
    static elUIScreenManager& create();
    static elUIScreenManager* instance() { return s_instance; }

    elUIScreenManager();
    ~elUIScreenManager() override;
    const char* getType() const override { return kType; }
    const char* getGroup() const override { return kGroup; }
    elLink* create(const char* name) override;
    // Updates the screen of every link with the frame time.
    void update(float dt);

private:
    static inline elUIScreenManager* s_instance = nullptr;
};

class elUIScreenLink : public elLink {
public:
    // The layer of a linked screen's root item.
    static constexpr int16_t kLayer = 100;

    explicit elUIScreenLink(const char* name);
    ~elUIScreenLink() override;

    // Screen links stand alone: no parent, no children.
    void setParent(elLink*) override {}
    void addChild(elLink*) override {}
    void removeChild(elLink*) override {}
    void onParamChanged(const elLinkParam& param) override;
    void describeParam(std::string& out, const char* name) override;
    void setTransform(const elMatrix43& m) override;
    void getTransform(elMatrix43& m) override;
    void onHierarchyChanged() override;
    void getWorldTransform(elMatrix43& m) override;
    void groupNameOfFlags(std::string& out, uint32_t flags) override;
    // The link tool destroys the link: it leaves the factory's list, the screen
    // leaves its group, and both are dropped.
    void unregister() override;

    elSSP<elUIScreen> screen;
    elSSP<elVisual2d::group> group;
};
