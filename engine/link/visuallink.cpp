/*
 * Ties one live-link MODEL object to a 3D visual. The constructor makes the visual and shows it in
 * the default viewport, Model_File changes reload its model, and the transform calls read and
 * write its matrix. unregister or the destructor take it out of the view. elVisualLinkManager
 * keeps one class-wide instance that makes these links.
 */
#include "engine/link/visuallink.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visual3d.h"

elVisualLink::elVisualLink(const char* n) : elLink(n)
{
    addParam(&modelFile, elLinkParamType::String, "Model_File", kParamFlags);
    // The visual is made even without a default viewport; it is then held but shown nowhere.
    visual = new elVisual3d();
    if (elViewport* view = elViewportManager::instance().getDefaultViewport())
        view->addVisual(visual.get());
}

elVisualLink::~elVisualLink()
{
    // unregister may already have left the view and reset visual, so nothing is removed twice.
    if (visual)
        if (elViewport* view = elViewportManager::instance().getDefaultViewport())
            view->removeVisual(visual.get());
}

bool elVisualLink::isPlainResourceName(const std::string& n)
{
    // A ':' or ".." anywhere fails: "cars/red" passes, while "raw:cars" and "a..b" do not.
    if (n.empty() || n[0] == '/' || n.find(':') != std::string::npos || n.find('\\') != std::string::npos ||
        n.find("..") != std::string::npos)
        return false;
    // Bytes are read unsigned, so a tab fails and bytes from 0x80 up pass.
    for (unsigned char c : n)
        if (c < 0x20)
            return false;
    return true;
}

const char* elVisualLink::refuseText(const elLinkParam& param, const std::string& value)
{
    if (param.name != "Model_File" || isPlainResourceName(value))
        return nullptr;
    std::fprintf(stderr, "pelmar: live link: model \"%s\" is not a pack resource name; nothing loaded\n",
                 value.c_str());
    return "Model_File: not a pack resource name";
}

void elVisualLink::onParamChanged(const elLinkParam& param)
{
    // modelFile already holds the new value here, so it is tested again; a failing name leaves the
    // old model in place.
    if (param.name != "Model_File" || !visual)
        return;
    // The editor is unauthenticated: it may name models in the packs only.
    if (!isPlainResourceName(modelFile)) {
        std::fprintf(stderr, "pelmar: live link: model \"%s\" is not a pack resource name; nothing loaded\n",
                     modelFile.c_str());
        return;
    }
    visual->model = elModelResource(modelFile.c_str());
    visual->markDirty();
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->loadModel(visual->model, true);
}

void elVisualLink::setTransform(const elMatrix43& m)
{
    if (!visual)
        return;
    visual->transform = m;
    visual->markDirty();
}

void elVisualLink::getTransform(elMatrix43& m)
{
    if (visual)
        m = visual->transform;
    else
        m.setIdentity();
}

void elVisualLink::onHierarchyChanged()
{
    refreshChildren();
}

void elVisualLink::getWorldTransform(elMatrix43& m)
{
    // The ancestors' transforms go into m first, then this visual's; with no parent, m starts as
    // the caller passed it in.
    if (parent)
        parent->getWorldTransform(m);
    if (visual)
        visual->transform.applyTo(m);
}

void elVisualLink::unregister()
{
    // Made before forget, this reference holds the link until unregister returns.
    elSSP<elLink> keep(this);
    if (visual) {
        if (elViewport* view = elViewportManager::instance().getDefaultViewport())
            view->removeVisual(visual.get());
        visual.reset();
    }
    if (elVisualLinkManager* factory = elVisualLinkManager::instance())
        factory->forget(this);
}

elVisualLinkManager& elVisualLinkManager::create()
{
    if (!s_instance)
        new elVisualLinkManager();
    s_instance->enterManager();
    return *s_instance;
}

elVisualLinkManager::elVisualLinkManager()
{
    // Only the first manager made becomes the instance; the destructor clears it only for that
    // one.
    if (!s_instance)
        s_instance = this;
    enterManager();
}

elVisualLinkManager::~elVisualLinkManager()
{
    if (s_instance == this)
        s_instance = nullptr;
}

elLink* elVisualLinkManager::create(const char* n)
{
    return keep(new elVisualLink(n));
}
