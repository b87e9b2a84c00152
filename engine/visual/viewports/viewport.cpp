/*
 * Builds, sets up and tears down views. A new view takes its size from the device screen of its
 * kind and registers with the viewport manager; on destruction it unregisters first. Lights and
 * fog records are set by index. Visuals are held by counted references and sorted by render order.
 * The root list is found by following parent links, with the number of steps limited.
 */
#include "engine/visual/viewports/viewport.h"

#include <cfloat>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewportmanager.h"

elViewport::elViewport(const char* viewName, int32_t prio, uint32_t visualCapacity, int32_t player, int32_t viewKind)
    : playerIndex(player), kind(viewKind), name(viewName), priority(prio) {
    visuals.reserve(visualCapacity);
    camera = elSSP<elCamera>(new elCamera);
    // Kind 3 gets a fixed 2 by 2 rectangle. Other kinds use the device's screen size: 1920 by 1080
    // gives right 1919 and width 1920, and without a device the width and height are 0.
    if (kind != 3) {
        float w = 0, h = 0;
        if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->getScreenSize(kind, w, h);
        setRect(0, 0, static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1);
    } else {
        setRect(0, 0, 1, 1);
    }
    // The view registers only after its rectangle is set.
    elViewportManager::instance().add(this);
}

elViewport::~elViewport() {
    // The view unregisters before anything else is released, so the manager stops listing it
    // first.
    elViewportManager::instance().remove(this);
    delete owned;
    owned = nullptr;
    parentView.reset();
    visuals.clear();
    camera.reset();
    name.reset();
}

void elViewport::setRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    rect[0] = rectCopy[0] = l;
    rect[1] = rectCopy[1] = t;
    rect[2] = rectCopy[2] = r;
    rect[3] = rectCopy[3] = b;
    left = static_cast<float>(l);
    top = static_cast<float>(t);
    // Widened to 64 bits so that r - l + 1 cannot overflow int32.
    width = static_cast<float>(static_cast<int64_t>(r) - l + 1);
    height = static_cast<float>(static_cast<int64_t>(b) - t + 1);
}

void elViewport::setLight(int32_t n, const elVec3& direction, const elVec4& c0, const elVec4& c1, const elVec4& c2) {
    if (n < 0 || n > 3) return;
    light& l = lights[n];
    // A zero vector has no direction to normalise, so it takes (0, 0, 1).
    l.direction = direction.isZero() ? elVec3(0, 0, 1) : direction.normalised();
    l.colours[0] = c0;
    l.colours[1] = c1;
    l.colours[2] = c2;
}

bool elViewport::setFog(const elVec4& colour, bool enabled, int32_t n, float nearDistance, float farDistance,
                        float third, int32_t mode) {
    if (n < 0 || n > 1) return false;
    fog& f = fogs[n];
    f.colour = colour;
    f.enabled = enabled ? 1 : 0;
    f.nearDistance = nearDistance;
    f.farDistance = farDistance;
    f.third = third;
    f.mode = mode;
    // Every call resets both limits to FLT_MAX.
    f.limits[0] = f.limits[1] = FLT_MAX;
    // The fog flag covers both records, so turning one off keeps the flag while the other is on.
    if (fogs[0].enabled || fogs[1].enabled)
        flags |= kFlagFog;
    else
        flags &= ~kFlagFog;
    return true;
}

bool elViewport::getFog(int32_t n, elVec4& colour, float& nearDistance, float& farDistance, float& third,
                        int32_t& mode) const {
    if (n < 0 || n > 1) return false;
    const fog& f = fogs[n];
    colour = f.colour;
    nearDistance = f.nearDistance;
    farDistance = f.farDistance;
    third = f.third;
    mode = f.mode;
    return f.enabled != 0;
}

void elViewport::addVisual(elVisual* visual) {
    if (!visual) return;
    // A linear scan ignores a visual already listed.
    for (const elSSP<elVisual>& v : visuals)
        if (v.get() == visual) return;
    visuals.push_back(elSSP<elVisual>(visual));
}

void elViewport::removeVisual(elVisual* visual) {
    for (uint32_t i = 0; i < visuals.size(); ++i) {
        // Only the first match is removed; addVisual keeps entries unique.
        if (visuals[i].get() != visual) continue;
        elSSP<elVisual> held = visuals[i];  // released after the entry is gone
        visuals.erase(visuals.begin() + i);
        return;
    }
}

void elViewport::sortVisuals() {
    // A stable insertion sort gives the same order as repeated adjacent swaps
    // of strictly descending pairs, in far fewer steps on long lists.
    const uint32_t n = visuals.size();
    // Orders 3, 1, 3, 2 become 1, 2, 3, 3 with the two 3s in their earlier order, because the
    // shift uses a strict > and stops at an equal order.
    for (uint32_t i = 1; i < n; ++i) {
        // The item is held here while shifts write over its slot.
        elSSP<elVisual> item = visuals[i];
        const int32_t order = item->renderOrder;
        uint32_t j = i;
        while (j > 0 && visuals[j - 1]->renderOrder > order) {
            visuals[j] = visuals[j - 1];
            --j;
        }
        visuals[j] = item;
    }
}

vectorfast<elSSP<elVisual>>& elViewport::getRootVisualList() {
    // At most as many steps as there are views: a cycle of parent links ends
    // on this view's own list.
    const auto& mgr = elViewportManager::instance();
    const uint32_t limit = mgr.views().size() + mgr.pendingViews().size();
    elViewport* v = this;
    for (uint32_t steps = 0; v->parentView; ++steps) {
        if (steps >= limit) return visuals;
        v = v->parentView.get();
    }
    return v->visuals;
}
