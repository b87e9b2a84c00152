// The process-wide registry of views in priority order. Views created while
// the loading-screen renderer runs wait in a pending list until the graphics
// device merges them. The registry holds no references: views register and
// unregister themselves.
#pragma once

#include "engine/core/memory/vectorfast.h"

class elViewport;

class elViewportManager {
public:
    // Made on first use.
    static elViewportManager& instance();

    void add(elViewport* view);
    // Every occurrence, from both lists.
    void remove(elViewport* view);
    // Appends the pending views to the main list and sorts it.
    void mergePending();
    // The first view of player index 0, main list first, then pending; null when none.
    elViewport* getDefaultViewport() const;

    const vectorfast<elViewport*>& views() const { return m_main; }
    const vectorfast<elViewport*>& pendingViews() const { return m_pending; }

private:
    elViewportManager() = default;
    void sortMain();

    vectorfast<elViewport*> m_main;
    vectorfast<elViewport*> m_pending;
};
