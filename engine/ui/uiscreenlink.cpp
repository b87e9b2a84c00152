#include "engine/ui/uiscreenlink.h"

#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"

elUIScreenManager& elUIScreenManager::create() {
    if (!s_instance) new elUIScreenManager();
    return *s_instance;
}

elUIScreenManager::elUIScreenManager() {
    if (!s_instance) s_instance = this;
}

elUIScreenManager::~elUIScreenManager() {
    if (s_instance == this) s_instance = nullptr;
}

elLink* elUIScreenManager::create(const char* name) { return keep(new elUIScreenLink(name ? name : "")); }

void elUIScreenManager::update(float dt) {
    // An update may destroy a link: walk a copy.
    std::vector<elSSP<elLink>> current = links;
    for (elSSP<elLink>& link : current)
        if (auto* screenLink = dynamic_cast<elUIScreenLink*>(link.get()))
            if (screenLink->screen) screenLink->screen->update(dt);
}

elUIScreenLink::elUIScreenLink(const char* n) : elLink(n) {
    elViewport* view = elViewportManager::instance().getDefaultViewport();
    screen = new elUIScreen(view, kLayer, this);
    group = new elVisual2d::group();
    if (view && view->camera) {
        group->camera = view->camera;
        group->transform = view->camera->transform;
    }
    // No depth test and no face culling: the screen's quads show from either side.
    group->depthTest = 0;
    group->cullClockwise = 0;
    group->cullCounterClockwise = 0;
    // The group is the screen's place in 3D: the link's transform moves it,
    // and "Render_In_3D" puts the screen in it or takes it out.
    screen->anchor3D = group;
    screen->setParentVisual(group.get());
}

elUIScreenLink::~elUIScreenLink() {
    if (screen) {
        screen->link = nullptr;
        screen->setParentVisual(nullptr);
    }
    screen.reset();
    group.reset();
}

void elUIScreenLink::onParamChanged(const elLinkParam& param) {
    if (screen) screen->onLinkParamChanged(param);
}

void elUIScreenLink::describeParam(std::string& out, const char*) { out = screen ? screen->getLinkName() : ""; }

void elUIScreenLink::setTransform(const elMatrix43& m) {
    if (screen) screen->setLinkTransform(m);
}

void elUIScreenLink::getTransform(elMatrix43&) {
    if (screen) screen->linkHook0();
}

void elUIScreenLink::onHierarchyChanged() {
    if (screen) screen->linkHook1();
}

void elUIScreenLink::getWorldTransform(elMatrix43&) {
    if (screen) screen->linkHook2();
}

void elUIScreenLink::groupNameOfFlags(std::string& out, uint32_t) { out = screen ? screen->getLinkTypeLabel() : "Fix"; }

void elUIScreenLink::unregister() {
    // The factory's reference may be the last: keep the link alive to the end.
    elSSP<elUIScreenLink> self(this);
    if (elUIScreenManager* factory = elUIScreenManager::instance()) factory->forget(this);
    if (screen) {
        screen->setParentVisual(nullptr);
        screen->anchor3D.reset();
        screen->link = nullptr;
    }
    group.reset();
    screen.reset();
}
