// Stand-in shaders for drawing through the frame passes on a real device in
// tests and benchmarks: a screen shader (positions in pixels of a screen of
// the size it is given, colour times texture) for the screen-space kind, and
// a clip-space shader (positions already in clip space, vertex colour) for
// everything else. A view-operations double binds them the way the shader
// manager would bind the real ones.
#pragma once

#include <string>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/geometry/dynamicgeometrybuffer.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "tests/support/framepassdoubles.h"

namespace passtest {

// Holds two shader pairs, screen and clip (vertex shader at index 0, pixel shader at 1), plus the
// constant table of the screen vertex shader; create() must succeed before either bind call is
// used, and release() gives everything back.
class StandInShaders {
public:
    bool create(hostgpu::Device* device, std::string& log) {
        // Maps a position in pixels to clip space and flips y so that row 0 is at the top: with
        // gScreen 1280 x 720, a vertex at (640, 0) lands at (0, 1).
        static const char* const screenVs =
            "uniform vec4 gScreen;\n"
            "layout(location = 0) out vec4 vColour;\n"
            "layout(location = 1) out vec2 vTex;\n"
            "void main() {\n"
            "  gl_Position = vec4(iPosition.x / gScreen.x * 2.0 - 1.0, 1.0 - iPosition.y / gScreen.y * 2.0, 0.0, 1.0);\n"
            "  vColour = iColor0; vTex = iTexCoord0.xy;\n"
            "}\n";
        static const char* const screenPs =
            "layout(location = 0) in vec4 vColour;\n"
            "layout(location = 1) in vec2 vTex;\n"
            "layout(binding = 0) uniform sampler2D gTexture;\n"
            "void main() { oC0 = texture(gTexture, vTex) * vColour; }\n";
        static const char* const clipVs =
            "layout(location = 0) out vec4 vColour;\n"
            "void main() { gl_Position = vec4(iPosition.xyz, 1.0); vColour = iColor0; }\n";
        static const char* const clipPs =
            "layout(location = 0) in vec4 vColour;\n"
            "void main() { oC0 = vColour; }\n";
        using namespace hostgpu;
        // Stops at the first failure and returns false; shaders made before it stay held until
        // release().
        if (device->createVertexShader(screenVs, &screen[0], &log) != kOk) return false;
        if (device->createPixelShader(screenPs, &screen[1], &log) != kOk) return false;
        if (device->createVertexShader(clipVs, &clip[0], &log) != kOk) return false;
        if (device->createPixelShader(clipPs, &clip[1], &log) != kOk) return false;
        // The table is read from the screen vertex shader because gScreen lives there; bindScreen
        // looks the constant up through it.
        return ConstantTable::create(screen[0], &screenTable) == kOk;
    }
    void release() {
        // releaseOne returns null, so each slot is cleared and a second release() finds nothing to
        // free.
        for (hostgpu::Shader*& s : screen) s = releaseOne(s);
        for (hostgpu::Shader*& s : clip) s = releaseOne(s);
        if (screenTable) screenTable->release();
        screenTable = nullptr;
    }
    void bindScreen(wsRenderDevice& rd, float width, float height) {
        rd.device->setVertexShader(screen[0]);
        rd.device->setPixelShader(screen[1]);
        // The shader reads only x and y; the two zeros fill out the vec4.
        const float size[4] = {width, height, 0.0f, 0.0f};
        screenTable->setVector(rd.device, screenTable->getConstantByName("gScreen"), size);
    }
    void bindClip(wsRenderDevice& rd) {
        rd.device->setVertexShader(clip[0]);
        rd.device->setPixelShader(clip[1]);
    }

private:
    template <class T>
    static T* releaseOne(T* o) {
        if (o) o->release();
        return nullptr;
    }
    hostgpu::Shader* screen[2] = {};
    hostgpu::Shader* clip[2] = {};
    hostgpu::ConstantTable* screenTable = nullptr;
};

// View operations that bind the stand-in shaders and the states the real
// operations would set, and log like their parent.
class PixelViewOps : public ViewOps {
public:
    PixelViewOps(PassLog& log, wsRenderDevice& rd, StandInShaders& shaders) : ViewOps(log), rd(rd), shaders(shaders) {}
    void begin2D(bool gameAreaOnly) override {
        ViewOps::begin2D(gameAreaOnly);
        // With gameAreaOnly the size and origin come from the game area; otherwise the whole
        // window is used from (0, 0).
        const uint32_t w = gameAreaOnly ? rd.areaWidth : rd.windowWidth;
        const uint32_t h = gameAreaOnly ? rd.areaHeight : rd.windowHeight;
        shaders.bindScreen(rd, float(w), float(h));
        hostgpu::Viewport vp;
        vp.x = gameAreaOnly ? rd.areaX : 0;
        vp.y = gameAreaOnly ? rd.areaY : 0;
        vp.width = w;
        vp.height = h;
        rd.device->setViewport(vp);
        // Ordinary source-alpha blending. Depth always passes and is never written, so 2D items
        // stack in the order they are drawn.
        rd.setRenderState(hostgpu::RS_SRCBLEND, hostgpu::BLEND_SRCALPHA);
        rd.setRenderState(hostgpu::RS_DESTBLEND, hostgpu::BLEND_INVSRCALPHA);
        rd.setRenderState(hostgpu::RS_ALPHABLENDENABLE, 1);
        rd.setRenderState(hostgpu::RS_ALPHATESTENABLE, 0);
        rd.setRenderState(hostgpu::RS_CULLMODE, hostgpu::CULL_NONE);
        rd.setRenderState(hostgpu::RS_ZFUNC, hostgpu::CMP_ALWAYS);
        rd.setRenderState(hostgpu::RS_ZWRITEENABLE, 0);
    }
    void beginShader(wsShader& shader, wsRenderView& view) override {
        ViewOps::beginShader(shader, view);
        // Kind 1 draws in pixels, so the screen shader is sized to the view; every other kind
        // takes the clip shader.
        if (kindOf(&shader) == 1) {
            shaders.bindScreen(rd, view.width, view.height);
        } else {
            shaders.bindClip(rd);
        }
    }
    // Each draw item switches to the clip shader with blending off, replacing whatever begin2D or
    // beginShader set.
    void applyDrawItemState(const uint32_t* key, wsRenderView& view) override {
        ViewOps::applyDrawItemState(key, view);
        shaders.bindClip(rd);
        rd.setRenderState(hostgpu::RS_ALPHABLENDENABLE, 0);
        rd.setRenderState(hostgpu::RS_CULLMODE, hostgpu::CULL_NONE);
        rd.setRenderState(hostgpu::RS_ZFUNC, hostgpu::CMP_ALWAYS);
    }
    wsRenderDevice& rd;
    StandInShaders& shaders;
};

// A context whose every item is a quad in clip space of one colour, drawn
// through the shared geometry buffer.
class QuadContext : public wsVisualContext {
public:
    QuadContext(float x0, float y0, float x1, float y1, uint32_t colour)
        : wsVisualContext(0), rect{x0, y0, x1, y1}, colour(colour) {}
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return true; }
    // Writes its quad into the shared geometry buffer on every call and ignores the frame and draw
    // item it is given.
    void draw(uint32_t, wsRenderView&, const wsDrawItem&) override {
        wsRenderDevice& rd = *wsRenderDevice::instance;
        wsGeometryLock lock;
        rd.geometryBuffer.lock(lock, 4, 4, 6);
        // When the lock fails but the vertices were still mapped, the vertex buffer is unlocked
        // before returning, so the buffer is not left locked.
        if (!lock.locked) {
            if (lock.vertices) rd.geometryBuffer.getVertexBuffer()->unlock();
            return;
        }
        // The field order must match the buffer's vertex layout: position, texture coordinates,
        // colour.
        struct V {
            float x, y, z, u, v;
            uint32_t c;
        };
        V* v = static_cast<V*>(lock.vertices);
        v[0] = {rect[0], rect[1], 0.5f, 0, 0, colour};
        v[1] = {rect[2], rect[1], 0.5f, 1, 0, colour};
        v[2] = {rect[2], rect[3], 0.5f, 1, 1, colour};
        v[3] = {rect[0], rect[3], 0.5f, 0, 1, colour};
        // Two triangles, 0-1-3 and 1-2-3, share the diagonal from corner 1 to corner 3. Indices
        // are offset by firstVertex because the quad sits wherever the shared buffer placed it.
        const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
        for (int i = 0; i < 6; ++i) lock.indices[i] = lock.firstVertex + order[i];
        rd.geometryBuffer.getVertexBuffer()->unlock();
        rd.geometryBuffer.getIndexBuffer()->unlock();
        // Draws two triangles starting at the quad's first index.
        rd.geometryBuffer.draw(nullptr, hostgpu::PT_TRIANGLELIST, lock, lock.firstIndex, 2);
    }
    float rect[4];
    uint32_t colour;
};

}  // namespace passtest
