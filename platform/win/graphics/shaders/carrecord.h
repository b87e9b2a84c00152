// The car's override record as the shaders read it. The engine's record
// (elVisualShader) keeps its fields in order under neutral names; this
// reads the ones the shaders give a role into wsShaderOverrides. The
// textures the livery shaders load live beside it, one set of them per
// visual, published under a lock: the game thread writes them while
// preparing a visual, the render thread copies them while drawing.
#pragma once

#include <mutex>
#include <unordered_map>

#include "engine/visual/visualshader.h"
#include "platform/win/graphics/shaders/shadersources.h"

// Reads the record's shader fields into `out` (textures untouched).
void wsReadShaderOverrides(const elVisualShader& source, wsShaderOverrides& out);

class wsCarRecords {
public:
    static wsCarRecords& instance();

    // Game thread: runs `prepare` with the visual's loading record filled
    // from `source` and reachable through `recordOf`, then writes the
    // cleared change flags back into `source`.
    template <class F>
    void prepare(const void* visual, elVisualShader& source, F&& prepare) {
        std::lock_guard<std::mutex> hold(lock);
        auto [it, fresh] = records.try_emplace(visual);
        wsShaderOverrides& r = it->second;
        r.liveryNumber = source.paintKind;
        r.decalFolder = source.words11[0];
        r.decalVariant = source.words11[1];
        // A fresh record (the visual's earlier one was freed with its
        // contexts) loads its sets again whatever the change flags say.
        r.liveryChanged = fresh || source.liveryFlag != 0;
        r.decalChanged = fresh || (source.words11[2] & 0xFF) != 0;
        preparing = visual;
        prepare();
        preparing = nullptr;
        source.liveryFlag = r.liveryChanged ? 1 : 0;
        source.words11[2] = (source.words11[2] & ~0xFF) | (r.decalChanged ? 1 : 0);
    }
    // The record being prepared for `visual` (inside `prepare` only).
    wsShaderOverrides* recordOf(const void* visual);
    // Render thread: the visual's loaded textures into `out`.
    void copyTextures(const void* visual, wsShaderOverrides& out);

    // Any thread: a 3D context of the visual was made or destroyed. When the
    // last one goes, the visual's record is freed and its sets retired (they
    // are released on the render thread, which may still be drawing them).
    void contextMade(const void* visual);
    void contextGone(const void* visual);
    size_t recordCount();

private:
    std::mutex lock;
    std::unordered_map<const void*, wsShaderOverrides> records;
    std::unordered_map<const void*, int32_t> contexts;
    const void* preparing = nullptr;
};
