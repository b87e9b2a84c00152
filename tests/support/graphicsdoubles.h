// Doubles for the graphics device's tests: a rendering context that appends
// fixed items and logs what it is asked, context makers that hand those out,
// a camera fixed at the origin, views that clean up after themselves, and a
// render thread that answers commands and frames.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visual.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/device/visualcontext.h"
#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/rendercommands.h"

namespace gfxtest {

// Log shared by the contexts of one test.
struct CallLog {
    std::vector<std::string> calls;
    void note(const std::string& s) { calls.push_back(s); }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

class RecordingContext : public wsVisualContext {
public:
    RecordingContext(int32_t visualKind, CallLog* calls, std::string label)
        : wsVisualContext(visualKind), log(calls), name(std::move(label)) {}

    bool syncFrame(uint32_t, elViewport& view, wsRenderView&, vectorfast<wsDrawItem>& items) override {
        if (log) [[unlikely]]
            noteRecord(view);
        // Written in place, as the 3D model context writes its items.
        for (uint32_t i = 0; i < itemsPerRecord; ++i) {
            wsDrawItem& item = items.emplace_back();
            item.word[0] = itemKey;
            item.word[3] = 0xDEADu;  // the recording replaces it
        }
        return recordsItself;
    }
    bool isCulled(uint32_t, elViewport&) override { return culled; }
    bool castsShadowInto(uint32_t, elViewport&, int32_t, int32_t b) override {
        lastShadowArgument = b;
        return castsShadow;
    }
    bool extraMesh(uint32_t i, elModelResource& mesh, bool& on) override {
        if (i >= 3 || !meshes[i].isValid()) return false;
        mesh = meshes[i];
        on = switches[i];
        return true;
    }

    // Out of the way of the recording itself: benchmarks run without a log.
    [[gnu::noinline, gnu::cold]] void noteRecord(const elViewport& view) {
        log->note("record " + name + " view " + std::to_string(view.playerIndex));
    }

    CallLog* log;
    std::string name;
    uint32_t itemsPerRecord = 1;
    uint32_t itemKey = 0x10000;
    bool recordsItself = true;
    bool culled = false;
    bool castsShadow = false;
    int32_t lastShadowArgument = 0;
    elModelResource meshes[3];
    bool switches[3] = {true, true, true};
};

// Context makers that hand out RecordingContexts and log every making.
struct Makers {
    static inline CallLog* log = nullptr;
    // The extra meshes and switches every new main 3D context reports.
    static inline const char* meshNames[3] = {nullptr, nullptr, nullptr};
    static inline bool meshSwitches[3] = {true, true, true};
    static inline int made = 0;

    static RecordingContext* make(int32_t kind, const std::string& label) {
        ++made;
        if (log) log->note("make " + label);
        return new RecordingContext(kind, log, label);
    }
    static wsVisualContextMakers all() {
        wsVisualContextMakers m;
        m.make3d = [](elVisual&, const elModelResource& mesh, uint8_t a, uint8_t b, uint8_t c) -> wsVisualContext* {
            RecordingContext* ctx = make(1, std::string("3d ") + mesh.c_str() + " " + std::to_string(a) +
                                                std::to_string(b) + std::to_string(c));
            if (a == 0 && b == 0 && c == 0)
                for (int i = 0; i < 3; ++i) {
                    if (meshNames[i]) ctx->meshes[i] = elModelResource(meshNames[i]);
                    ctx->switches[i] = meshSwitches[i];
                }
            return ctx;
        };
        m.make2d = [](elVisual&) -> wsVisualContext* { return make(2, "2d"); };
        m.makeParticle = [](elVisual&) -> wsVisualContext* { return make(3, "particle"); };
        m.makeDecal = [](elVisual&) -> wsVisualContext* { return make(4, "decal"); };
        m.makeFlare = [](elVisual&) -> wsVisualContext* { return make(5, "glow"); };
        m.makeCustom = [](elVisual&) -> wsVisualContext* { return make(6, "custom"); };
        m.makeLight = [](elVisual&) -> wsVisualContext* { return make(8, "light"); };
        m.makeCombined = [](elVisual&, const vectorfast<elSSP<elVisual>>&) -> wsVisualContext* {
            return make(1, "combined");
        };
        return m;
    }
    static void reset(CallLog* l) {
        log = l;
        made = 0;
        for (int i = 0; i < 3; ++i) {
            meshNames[i] = nullptr;
            meshSwitches[i] = true;
        }
    }
};

// Camera at the origin looking down +z with +y up.
inline elSSP<elCamera> fixedCamera(float fov = 90.0f, float aspect = 1.0f, float nearPlane = 1.0f,
                                   float farPlane = 100.0f) {
    elSSP<elCamera> camera(new elCamera());
    camera->fov = fov;
    camera->aspect = aspect;
    camera->nearDistance = nearPlane;
    camera->farDistance = farPlane;
    return camera;
}

// A kind-3 view (its rectangle does not depend on the screen) with the
// given rectangle, player and flags; it leaves the view list with its last use.
inline elSSP<elViewport> makeView(int32_t player, uint32_t flags, int32_t left = 0, int32_t top = 0,
                                  int32_t right = 100, int32_t bottom = 100, int32_t kind = 0) {
    elSSP<elViewport> view(new elViewport("testview", 0, 16, player, 3));
    view->kind = kind;
    view->flags = flags;
    view->setRect(left, top, right, bottom);
    view->camera = fixedCamera();
    return view;
}

// The render thread: draws nothing, answers every command (true unless told
// otherwise) and keeps what it was handed.
class RenderThread {
public:
    explicit RenderThread(wsFrameHandOver& handOver, uint32_t intervals = 1) : h(handOver), k(intervals) {
        thread = std::thread([this] { loop(); });
    }
    ~RenderThread() { stop(); }
    void stop() {
        // The stop command wakes the thread wherever it waits; the request
        // alone frees only a recording side.
        wsStopCommand command;
        h.sendCommand(command);
        h.requestStop();
        if (thread.joinable()) thread.join();
    }

    struct Command {
        int32_t kind;
        std::vector<uint8_t> bytes;
    };
    struct Frame {
        uint8_t skip, loadingFrame;
        uint32_t views;
        uint8_t picture;  // the record's screenshotRequested
        uint8_t thinDraw;
    };
    // Each frame takes this long to draw from now on: a slow render thread.
    void setDrawMilliseconds(uint32_t ms) { drawMs.store(ms); }
    std::vector<Command> commands() {
        std::lock_guard<std::mutex> lock(m);
        return commandLog;
    }
    std::vector<Frame> frames() {
        std::lock_guard<std::mutex> lock(m);
        return frameLog;
    }
    std::atomic<bool> commandResult{true};

private:
    void loop() {
        for (;;) {
            switch (h.waitForWork()) {
            case wsFrameHandOver::Work::stopped:
                return;
            case wsFrameHandOver::Work::command: {
                wsRenderCommand* c = h.command();
                Command copy{c->kind, {}};
                size_t size = sizeof(wsRenderCommand);
                switch (c->kind) {
                case wsRenderCommand::levelSetUp: size = sizeof(wsLevelSetUpCommand); break;
                case wsRenderCommand::levelUnload: size = sizeof(wsLevelUnloadCommand); break;
                case wsRenderCommand::displaySettings: size = sizeof(wsDisplaySettingsCommand); break;
                case wsRenderCommand::quality: size = sizeof(wsQualityCommand); break;
                case wsRenderCommand::shadowScale: size = sizeof(wsShadowScaleCommand); break;
                default: break;
                }
                copy.bytes.assign(reinterpret_cast<uint8_t*>(c), reinterpret_cast<uint8_t*>(c) + size);
                {
                    std::lock_guard<std::mutex> lock(m);
                    commandLog.push_back(copy);
                }
                if (c->kind == wsRenderCommand::stop) h.markStopped();
                h.finishCommand(c->kind == wsRenderCommand::stop ? true : commandResult.load());
                break;
            }
            case wsFrameHandOver::Work::frame: {
                wsFrameRecord* f = h.frame();
                {
                    std::lock_guard<std::mutex> lock(m);
                    frameLog.push_back(
                        Frame{f->skip, f->loadingFrame, uint32_t(f->views.size()), f->screenshotRequested, f->thinDraw});
                }
                if (!f->skip && drawMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(drawMs.load()));
                h.recordIntervals(k);
                h.finishFrame();
                break;
            }
            }
        }
    }

    wsFrameHandOver& h;
    uint32_t k;
    std::atomic<uint32_t> drawMs{0};
    std::mutex m;
    std::vector<Command> commandLog;
    std::vector<Frame> frameLog;
    std::thread thread;
};

}  // namespace gfxtest
