#include "game/base/gameview.h"

#include <algorithm>

#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual.h"

namespace {

elVec4 vec4Of(const elColour& c) { return elVec4(c.r, c.g, c.b, c.a); }

}  // namespace

gaView::gaView(const char* name, int32_t sortPriority, uint32_t capacity, int32_t playerIndex, int32_t kind)
    : name(name ? name : ""), sortPriority(sortPriority), playerIndex(playerIndex), kind(kind) {
    visuals.reserve(capacity);
    m_engineView = elSSP<elViewport>(new elViewport(this->name.c_str(), sortPriority, capacity, playerIndex, kind));
    // Drawn only once the first publish has given it a camera and a rectangle.
    m_engineView->viewFlags[0] = 0;
}

gaView::~gaView() = default;

void gaView::publishToEngine() {
    elViewport& view = *m_engineView;
    view.setRect(rect[0], rect[1], rect[2], rect[3]);
    elCamera& cam = *view.camera;
    cam.previousTransform = cam.transform;
    cam.previousFov = cam.fov;
    cam.transform = camera.transform;
    cam.setFov(camera.fov);
    cam.aspect = camera.aspect;
    cam.nearDistance = camera.nearPlane;
    cam.farDistance = camera.farPlane;
    for (int32_t i = 0; i < 4; ++i)
        view.setLight(i, lights[i].direction, vec4Of(lights[i].ambient), vec4Of(lights[i].diffuse),
                      vec4Of(lights[i].specular));
    const bool fogOn = (flags & kFlagFog) != 0 && fog.enabled;
    view.setFog(vec4Of(fog.colour), fogOn, 0, fog.start, fog.end, fog.third, 0);
    view.fogs[0].limits[0] = fog.lowerLimit;
    view.fogs[0].limits[1] = fog.upperLimit;
    // An off-screen view (the reflection) has no target of its own on the device.
    view.viewFlags[0] = onScreen && !(flags & kFlagOffScreen) ? 1 : 0;

    // Visuals that others attached to the engine view themselves (the items of a UI
    // screen made on this view) stay there after the view's own list; only what an
    // earlier publish handed over is taken back.
    std::vector<elSSP<elVisual>> attached;
    for (const elSSP<elVisual>& v : view.visuals)
        if (!hasVisual(v.get()) && std::find(m_handed.begin(), m_handed.end(), v) == m_handed.end())
            attached.push_back(v);
    bool same = view.visuals.size() == visuals.size() + attached.size();
    for (uint32_t i = 0; same && i < visuals.size(); ++i) same = view.visuals[i].get() == visuals[i];
    for (uint32_t i = 0; same && i < attached.size(); ++i) same = view.visuals[visuals.size() + i] == attached[i];
    if (!same) {
        view.visuals.clear();
        for (elVisual* visual : visuals) view.addVisual(visual);
        for (const elSSP<elVisual>& visual : attached) view.addVisual(visual.get());
    }
    m_handed.assign(view.visuals.begin(), view.visuals.begin() + std::ptrdiff_t(visuals.size()));
}

void gaView::addVisual(elVisual* visual) {
    if (visual && !hasVisual(visual)) visuals.push_back(visual);
}

void gaView::removeVisual(elVisual* visual) {
    visuals.erase(std::remove(visuals.begin(), visuals.end(), visual), visuals.end());
}

void gaView::sortVisuals() {
    std::stable_sort(visuals.begin(), visuals.end(),
                     [](const elVisual* a, const elVisual* b) { return a->renderOrder < b->renderOrder; });
}

bool gaView::hasVisual(const elVisual* visual) const {
    return std::find(visuals.begin(), visuals.end(), visual) != visuals.end();
}
