// Bytes through the line splitter as the server's buffer takes them, each line
// through the listeners as the main game thread offers it: the link manager
// with the model and particle factories, a link with a parameter of every
// type, and the engine listener.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/link/enginelistener.h"
#include "engine/link/linkmanager.h"
#include "engine/link/visuallink.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "platform/win/online/simpletcp.h"
#include "tests/support/fakegraphicsdevice.h"
#include "tests/support/fakescenelink.h"

namespace {

// Registers one parameter of each elLinkParamType at indices 0 to 8, so dispatched lines can reach
// every conversion.
class EveryType : public elLink {
public:
    explicit EveryType(const char* n) : elLink(n) {
        addParam(&b, elLinkParamType::Bool, "b", 0);
        addParam(&f, elLinkParamType::Float, "f", 1);
        addParam(&i, elLinkParamType::Int, "i", 2);
        addParam(&e, elLinkParamType::Enum, "e", 3);
        addParam(&v2, elLinkParamType::Vec2, "v2", 4);
        addParam(&v3, elLinkParamType::Vec3, "v3", 5);
        addParam(&c, elLinkParamType::Colour, "c", 6);
        addParam(&m, elLinkParamType::Matrix, "m", 7);
        addParam(&s, elLinkParamType::String, "s", 8);
    }
    bool b = false;
    float f = 0;
    int32_t i = 0, e = 0;
    elVec2 v2;
    elVec3 v3;
    elVec4 c;
    elMatrix43 m;
    std::string s;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the device and the link outlive each input; link.sent collects the replies to
    // dispatched lines.
    static FakeGraphicsDevice device;
    static FakeSceneLink link;
    // A fixed particle seed is held for the run and released at the end.
    elParticleEmitter::holdSeed(1);
    elSSP<elViewport> view(new elViewport("main", 0, 64, 0, 0));
    // Merging makes the new viewport known before any line is dispatched.
    elViewportManager::instance().mergePending();
    std::vector<std::string> lines;
    {
        elLinkManager manager;
        elSceneLinkEngineListener engine;
        elSceneLink::placeListener(&manager, 0);
        elSceneLink::placeListener(&engine, 1);
        elParticleManager::create();
        elVisualLinkManager::create();
        elSSP<EveryType> every(new EveryType("every"));
        elSSP<EveryType> child(new EveryType("child"));
        child->setParent(every.get());

        char buffer[wsSimpleTCP::kBufferSize];
        int used = 0;
        bool skipping = false;
        size_t at = 0;
        while (at < size) {
            // The first byte sets the piece length as b * 17 % 1500 + 1; for example, byte 100
            // gives 1700 % 1500 + 1 = 201, clipped to the bytes left and the room in the buffer.
            size_t piece = static_cast<size_t>(data[at++]) * 17 % 1500 + 1;
            if (piece > size - at) piece = size - at;
            size_t room = static_cast<size_t>(wsSimpleTCP::kBufferSize - used);
            if (piece > room) piece = room;
            std::memcpy(buffer + used, data + at, piece);
            at += piece;
            used += static_cast<int>(piece);
            used = wsSimpleTCP::splitLines(buffer, used, skipping, [&](const char* text) {
                // Refusing lines past kLineCap bounds how many a single piece can queue.
                if (lines.size() >= wsSimpleTCP::kLineCap) return false;
                lines.emplace_back(text);
                return true;
            });
            // A negative result is treated as an empty buffer.
            if (used < 0) used = 0;
            // Every line is answered: an editor never waits for a reply.
            for (const std::string& line : lines) {
                const size_t before = link.sent.size();
                elSceneLink::dispatch(line.c_str());
                // Each dispatched line must add at least one entry to link.sent.
                if (link.sent.size() == before) __builtin_trap();
            }
            lines.clear();
            link.sent.clear();
        }
        // At most kLinkCap plus two links may remain after the run.
        if (manager.links.size() > elLinkManager::kLinkCap + 2) __builtin_trap();
        for (const elSSP<elParticleEmitterLink>& l : elParticleManager::instance().links)
            if (l->emitter) l->emitter->releaseVisual();
        elParticleManager::instance().clear();
        std::vector<elSSP<elLink>> gone;
        // Swapping out the visual links destroys them at the end of this block, while the viewport
        // still exists.
        gone.swap(elVisualLinkManager::instance()->links);
    }
    // The viewport is released and the pending list merged again, so the next input starts without
    // it.
    view.reset();
    elViewportManager::instance().mergePending();
    elParticleEmitter::releaseSeed();
    return 0;
}
