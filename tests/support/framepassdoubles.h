// Call-logging doubles of everything the frame passes call outside the
// render device: the view and shader operations, the post-effect, shadow and
// tyre-track renderers, the decal update, the distortion-glow test and the
// debug-primitive drawer's flushes; and a rendering context that logs its
// draws. All of them write one shared log, so a test reads the order of the
// calls across the neighbours.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/device/visualcontext.h"
#include "platform/win/graphics/geometry/drawitemorder.h"
#include "platform/win/graphics/passes/framepassservices.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace passtest {

// All queries match by prefix. count, find and starting each treat a call as matching when it
// begins with the given text.
struct PassLog {
    std::vector<std::string> calls;
    void note(const std::string& s) { calls.push_back(s); }
    int count(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can only match at the very start, which makes it a starts-with
        // test. count("fx ") counts every post-effect call.
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Index of the first call starting with `prefix` at or after `from`; -1 when none.
    int find(const std::string& prefix, int from = 0) const {
        // A negative from is treated as 0, and a from past the end returns -1.
        for (int i = std::max(from, 0); i < int(calls.size()); ++i)
            if (calls[size_t(i)].rfind(prefix, 0) == 0) return i;
        return -1;
    }
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

inline std::string hex(uint32_t v) {
    char b[16];
    // Writes eight zero-padded upper-case hex digits, so 0x1A becomes "0000001A"; the 16-byte
    // buffer holds those eight plus the terminator.
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// Shaders are opaque to the passes: the double hands out addresses of its own
// bytes, one per kind, and logs which kind a shader was.
class ViewOps : public wsViewPassOperations {
public:
    explicit ViewOps(PassLog& log) : log(log) {}
    void buildViewMatrices(wsRenderView& view, bool tiles) override {
        log.note(std::string("matrices ") + view.name + (tiles ? " tiles" : ""));
    }
    void sortDrawItems(wsRenderView& view) override {
        log.note(std::string("sort ") + view.name);
        // The sort is stable, so items whose keys compare equal keep their submission order and
        // the log stays deterministic. The view is then flagged as sorted.
        std::stable_sort(view.drawItems3d.begin(), view.drawItems3d.end(),
                         [](const wsDrawItem& a, const wsDrawItem& b) { return drawitemorder::less3d(a.word, b.word); });
        view.sorted = 1;
    }
    void applyDrawItemState(const uint32_t* key, wsRenderView& view) override {
        // Logs bits 16 to 23 of the first key word and the second word in hex. The key must
        // therefore hold at least two words.
        log.note("state " + std::to_string((key[0] >> 16) & 0xFF) + " " + hex(key[1]) + " " + view.name);
    }
    void drawLayer2d(wsRenderView& view, bool before, bool after) override {
        // When before is true it wins over after; when neither is set the layer logs as middle.
        log.note(std::string("layer2d ") + view.name + (before ? " before" : after ? " after" : " middle"));
    }
    void begin2D(bool gameAreaOnly) override { log.note(gameAreaOnly ? "begin2D area" : "begin2D window"); }
    void selectShaderTable(int32_t table) override {
        current = table;
        log.note("table " + std::to_string(table));
    }
    int32_t shaderTable() const override { return current; }
    wsShader* shaderOfKind(uint32_t kind) override {
        // Kind 264 or above, or any kind listed in missing, yields null. Any other kind gets the
        // address of its own slot, so kind 5 maps to &shaderSlots[5] and kindOf gives 5 back.
        if (kind >= 264 || std::find(missing.begin(), missing.end(), kind) != missing.end()) return nullptr;
        return reinterpret_cast<wsShader*>(&shaderSlots[kind]);
    }
    void beginShader(wsShader& shader, wsRenderView& view) override {
        log.note("begin " + std::to_string(kindOf(&shader)) + " " + view.name);
    }
    void setScreenSpaceObject(wsShader& shader) override { log.note("screen object " + std::to_string(kindOf(&shader))); }
    void resetMaterialConstants() override { log.note("reset constants"); }

    int kindOf(const wsShader* shader) const {
        // Reverses shaderOfKind by pointer difference from the slot array, so it is meaningful
        // only for pointers that came from it; a null pointer gives -1.
        return shader ? int(reinterpret_cast<const Slot*>(shader) - shaderSlots) : -1;
    }

    PassLog& log;
    int32_t current = 0;
    // Tests add kinds here to make shaderOfKind report no shader for them.
    std::vector<uint32_t> missing;  // kinds without a shader
    // One stand-in address per kind, aligned as a shader object would be, so a
    // reference to one is never misaligned; never read or written.
    struct alignas(16) Slot {
        unsigned char bytes[16];
    };
    // The 264 slots match the bound checked in shaderOfKind.
    Slot shaderSlots[264] = {};
};

class PostEffects : public wsPostEffectPasses {
public:
    explicit PostEffects(PassLog& log) : log(log) {}
    void beginFrame() override { log.note("fx begin frame"); }
    void capturePlayerScene(int32_t player) override { log.note("fx capture player " + std::to_string(player)); }
    // The suffix is inverted: noTile true logs the bare name, and false appends " tile".
    void captureScene(bool noTile) override { log.note(std::string("fx capture scene") + (noTile ? "" : " tile")); }
    void captureSceneChain() override { log.note("fx capture chain"); }
    void postProcessGameArea(int32_t x, int32_t y, int32_t w, int32_t h, const float*) override {
        log.note("fx post " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                 std::to_string(h));
    }
    void finishPlayerChain(wsViewEffects&, bool first) override {
        log.note(std::string("fx finish chain") + (first ? " phase0" : " phase1"));
    }
    void drawScreenFade(wsRenderView& view, float level) override {
        char b[32];
        // The level is written with two decimals, so 0.5 appears as "fx fade <view> 0.50".
        std::snprintf(b, sizeof b, "%.2f", double(level));
        log.note(std::string("fx fade ") + view.name + " " + b);
    }
    void drawOverlay() override { log.note("fx overlay"); }
    void drawViewEffects(wsViewEffects&, wsRenderView& view, uint32_t, wsContextList&) override {
        log.note(std::string("fx view effects ") + view.name);
    }
    void drawGlows(wsRenderView& view, uint32_t, wsContextList&, int32_t mode) override {
        // The first fog slot's state goes into the line, so a test can see whether fog was on when
        // glows were drawn.
        log.note(std::string("fx glows ") + view.name + " mode " + std::to_string(mode) +
                 (view.fog.enabled[0] ? " fog0 on" : " fog0 off"));
    }
    void drawDistortionGlows(wsRenderView& view, uint32_t, wsContextList&) override {
        log.note(std::string("fx distortion ") + view.name);
    }
    void applyViewEffect(wsViewEffects&) override { log.note("fx view effect"); }
    void copyPlayerResult(wsViewEffects&) override { log.note("fx copy result"); }
    void drawLights(wsRenderView& view, uint32_t, wsContextList&) override {
        log.note(std::string("fx lights ") + view.name);
    }
    PassLog& log;
};

class Shadows : public wsShadowPasses {
public:
    explicit Shadows(PassLog& log) : log(log) {}
    void renderShadowMaps(wsFrameContextList& casters, uint32_t) override {
        // Only the number of casters is logged.
        log.note("shadow maps " + std::to_string(casters.size()));
    }
    void renderViewShadowMaps(wsRenderView& view, uint32_t, wsContextList& casters) override {
        log.note(std::string("view shadow maps ") + view.name + " " + std::to_string(casters.size()));
    }
    // Returns whatever scale the test stores; it starts at 1.
    float shadowMapScale() const override { return scale; }
    PassLog& log;
    float scale = 1.0f;
};

class TyreTracks : public wsTyreTrackPasses {
public:
    explicit TyreTracks(PassLog& log) : log(log) {}
    void prepareFrame(wsFrameRecord&) override { log.note("tyres prepare"); }
    void draw(wsRenderView& view) override { log.note(std::string("tyres ") + view.name); }
    PassLog& log;
};

// The free-function services write to the log installed here.
struct FreeServices {
    // Static, so a single log serves every free function. While it is null they log nothing, but
    // hasDistortion still returns the flag.
    static inline PassLog* log = nullptr;
    static inline bool distortion = false;
    static void updateDecals(wsFrameContextList& decals, uint32_t buffer) {
        if (log) log->note("decals " + std::to_string(decals.size()) + " buffer " + std::to_string(buffer));
    }
    static bool hasDistortion(const wsContextList&, uint32_t) { return distortion; }
    static void flush3d(uint32_t block) {
        if (log) log->note("drawprim 3d " + std::to_string(block));
    }
    static void flush2d(uint32_t block) {
        if (log) log->note("drawprim 2d " + std::to_string(block));
    }
};

// All neighbours at once, installed into a render device's services.
struct Neighbours {
    // The log is declared before the doubles, which hold references to it. Members are built in
    // declaration order, so the log exists before any of them binds to it.
    PassLog log;
    ViewOps views{log};
    PostEffects postEffects{log};
    Shadows shadows{log};
    TyreTracks tyres{log};
    // Installing also resets the distortion flag to false, so a test that wants distortion must
    // set it after install.
    void install(wsRenderDevice& rd) {
        FreeServices::log = &log;
        FreeServices::distortion = false;
        rd.passServices.views = &views;
        rd.passServices.postEffects = &postEffects;
        rd.passServices.shadows = &shadows;
        rd.passServices.tyreTracks = &tyres;
        rd.passServices.updateDecalViews = &FreeServices::updateDecals;
        rd.passServices.hasDistortionGlows = &FreeServices::hasDistortion;
        rd.passServices.flushDrawPrim3d = &FreeServices::flush3d;
        rd.passServices.flushDrawPrim2d = &FreeServices::flush2d;
    }
    static void uninstall(wsRenderDevice& rd) {
        // Replaces every service with a default-constructed set and clears the log pointer, so
        // free-function calls after this no longer write to a log that may be gone. The distortion
        // flag is left as it is.
        rd.passServices = wsFramePassServices{};
        FreeServices::log = nullptr;
    }
};

// A context that logs every draw and depth draw with its item's kind and flags.
class DrawLoggingContext : public wsVisualContext {
public:
    DrawLoggingContext(PassLog& log, std::string label) : wsVisualContext(0), log(log), name(std::move(label)) {}
    // Accepts every frame without touching the view or its items.
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return true; }
    void draw(uint32_t, wsRenderView& view, const wsDrawItem& item) override {
        // Logs as "draw <label> <kind> <second word in hex> <view>", and the depth variant adds
        // whether a shader was passed.
        log.note("draw " + name + " " + std::to_string(item.shaderKind()) + " " + hex(item.word[1]) + " " +
                 view.name);
    }
    void drawWithShader(uint32_t, wsRenderView& view, const wsDrawItem& item, wsShader* shader) override {
        log.note("depth " + name + " " + std::to_string(item.shaderKind()) + " " + hex(item.word[1]) + " shader " +
                 (shader ? "set" : "none") + " " + view.name);
    }
    PassLog& log;
    std::string name;
};

}  // namespace passtest
