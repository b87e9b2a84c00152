// Small pieces shared by the frame passes: viewports, the state-sharing test
// of draw items, the shadow-caster sort and the end-of-pass check.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "platform/win/graphics/device/drawitem.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/geometry/drawitemorder.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace passes {

// Flag bits that decide whether two items share state.
constexpr uint32_t kStateMask = 0x3FC00000u;

inline bool sharesDrawState(const uint32_t* previousKey, const wsDrawItem& item) {
    return ((previousKey[0] >> 16) & 0xFFu) == item.shaderKind() && ((previousKey[1] ^ item.word[1]) & kStateMask) == 0;
}

inline uint32_t toPixels(float v) { return v > 0.0f ? uint32_t(v) : 0u; }

inline hostgpu::Viewport viewportOf(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    hostgpu::Viewport vp;
    vp.x = x;
    vp.y = y;
    vp.width = width;
    vp.height = height;
    vp.minZ = 0.0f;
    vp.maxZ = 1.0f;
    return vp;
}

inline void setViewRectangle(wsRenderDevice& rd, const wsRenderView& view) {
    rd.device->setViewport(
        viewportOf(toPixels(view.left), toPixels(view.top), toPixels(view.width), toPixels(view.height)));
}

// The context that records an item; null when the index is out of the list.
inline wsVisualContext* contextOf(wsRenderView& view, const wsDrawItem& item) {
    const uint32_t i = item.contextIndex();
    return i < view.contextList.size() ? view.contextList[i].get() : nullptr;
}

// Sorts shadow casters with the caster ordering of a frame buffer.
template <class List>
void sortCasters(List& casters, uint32_t buffer) {
    const uint32_t b = buffer & 1u;
    std::stable_sort(casters.begin(), casters.end(), [b](const wsVisualContext* x, const wsVisualContext* y) {
        return drawitemorder::lessCaster(x->secondGroup != 0, x->sortKeys[b][0], x->sortKeys[b][1],
                                         y->secondGroup != 0, y->sortKeys[b][0], y->sortKeys[b][1]);
    });
}

// Every pass ends on shader table 0 with the render-target stack as it found
// it; debug and test builds check both.
class PassCheck {
public:
    explicit PassCheck(wsRenderDevice& device) : rd(device), stackDepth(device.renderTargetStack.size()) {}
    ~PassCheck() {
        // Release builds check nothing.
        (void)rd;
        (void)stackDepth;
        assert(rd.renderTargetStack.size() == stackDepth && "a pass left the render-target stack changed");
        assert((!rd.passServices.views || rd.passServices.views->shaderTable() == 0) &&
               "a pass left a shader table other than 0");
    }
    PassCheck(const PassCheck&) = delete;
    PassCheck& operator=(const PassCheck&) = delete;

private:
    wsRenderDevice& rd;
    uint32_t stackDepth;
};

}  // namespace passes

namespace passes {

// Takes room for `quads` screen quads in the shared geometry buffer. A
// refused lock is undone (nothing written, nothing drawn) and gives false.
inline bool lockScreenQuads(wsDynamicGeometryBuffer& buffer, uint32_t quads, wsGeometryLock& lock) {
    buffer.lock(lock, quads * 4, 4, quads * 6);
    if (lock.locked) return true;
    if (lock.vertices && buffer.getVertexBuffer()) buffer.getVertexBuffer()->unlock();
    return false;
}

inline void unlockScreenQuads(wsDynamicGeometryBuffer& buffer) {
    buffer.getVertexBuffer()->unlock();
    buffer.getIndexBuffer()->unlock();
}

// A render view covering a w x h screen: identity camera, 60 degrees, near
// 0.1, far 1000, as screen-space drawing sets it up.
inline void screenView(wsRenderView& view, uint32_t width, uint32_t height) {
    view.left = view.top = 0.0f;
    view.width = float(width);
    view.height = float(height);
    view.right = view.width - 1.0f;
    view.bottom = view.height - 1.0f;
    view.camera.setIdentity();
    view.previousCamera.setIdentity();
    view.fieldOfView = view.previousFieldOfView = 60.0f;
    view.aspect = height ? float(width) / float(height) : 1.0f;
    view.nearPlane = 0.1f;
    view.farPlane = 1000.0f;
}

// Adds one draw to a statistics category and to the totals.
inline void countDraw(wsRenderDevice& rd, uint32_t category, uint32_t triangles) {
    rd.drawStatistics[0].calls += 1;
    rd.drawStatistics[0].triangles += triangles;
    rd.drawStatistics[category].calls += 1;
    rd.drawStatistics[category].triangles += triangles;
}

// Statistics categories.
constexpr uint32_t kCategoryDebug = 7;
constexpr uint32_t kCategoryPostFx = 8;

}  // namespace passes
