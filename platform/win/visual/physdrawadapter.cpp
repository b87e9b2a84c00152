/*
 * Forwards physics debug drawing to the engine's primitive drawer and text renderer. Each call
 * does nothing when the drawer or device is absent, so drawing before either exists is dropped.
 */
#include "platform/win/visual/physdrawadapter.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/drawprim.h"
#include "engine/visual/viewports/viewportmanager.h"

void wsPhysDrawAdapter::setColour(const elColour& c) {
    if (elDrawPrim* drawer = elDrawPrim::instance()) drawer->setColour(c);
}

void wsPhysDrawAdapter::line(const elVec3& a, const elVec3& b) {
    if (elDrawPrim* drawer = elDrawPrim::instance()) drawer->drawLine(a, b);
}

void wsPhysDrawAdapter::sphere(const elVec3& centre, float radius) {
    if (elDrawPrim* drawer = elDrawPrim::instance()) drawer->drawSphere(centre, radius);
}

void wsPhysDrawAdapter::triangle(const elVec3& a, const elVec3& b, const elVec3& c, const elColour& ca,
                                 const elColour& cb, const elColour& cc) {
    if (elDrawPrim* drawer = elDrawPrim::instance()) drawer->drawTriangleColours(a, b, c, ca, cb, cc);
}

void wsPhysDrawAdapter::text3d(const elVec3& position, const char* text) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !text) return;
    const auto& views = elViewportManager::instance().views();
    if (views.empty()) return;
    // The text is the argument to "%s", so any percent signs in it print as they are.
    device->drawText3d(views[0], position, 0, "%s", text);
}

wsPhysDrawAdapter& wsPhysDrawAdapter::instance() {
    // A function-local static: one adapter, built on the first call and shared by every caller.
    static wsPhysDrawAdapter adapter;
    return adapter;
}
