/*
 * Keeps the view registry. Views added while the loading renderer runs go to a pending list; all
 * others go straight into the main list. The main list is sorted by ascending priority after each
 * insertion and after each merge.
 */
#include "engine/visual/viewports/viewportmanager.h"

#include <algorithm>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"

elViewportManager& elViewportManager::instance() {
    // Allocated on the heap on the first call and not freed here, so no static destructor runs for
    // it at exit.
    static elViewportManager* manager = new elViewportManager();
    return *manager;
}

void elViewportManager::sortMain() {
    // std::sort is not stable, so views of equal priority may swap places each time the list is
    // sorted.
    std::sort(m_main.begin(), m_main.end(),
              [](const elViewport* a, const elViewport* b) { return a->priority < b->priority; });
}

void elViewportManager::add(elViewport* view) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // With no device, the view counts as not loading and joins the main list.
    if (device && device->isLoadingRendererRunning()) {
        m_pending.push_back(view);
        return;
    }
    m_main.push_back(view);
    sortMain();
}

void elViewportManager::remove(elViewport* view) {
    m_main.erase(std::remove(m_main.begin(), m_main.end(), view), m_main.end());
    // Both lists are searched because a view may still be pending when it is destroyed.
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), view), m_pending.end());
}

void elViewportManager::mergePending() {
    for (elViewport* v : m_pending) m_main.push_back(v);
    m_pending.clear();
    sortMain();
}

elViewport* elViewportManager::getDefaultViewport() const {
    for (elViewport* v : m_main)
        if (v->playerIndex == 0) return v;
    for (elViewport* v : m_pending)
        if (v->playerIndex == 0) return v;
    return nullptr;
}
