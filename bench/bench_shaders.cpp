// The renderer's per-view and per-draw hot paths: sorting 4,096 draw items
// (a quarter blended) against std::stable_sort with the same orderings, and
// constant writes through the shader base against direct glProgramUniform
// calls of the same values, plus the material cache's hit against a miss.
// Each benchmark prints ratio_<ours>_over_<reference>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/geometry/drawitemorder.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seeded with 7 so every run sorts the same input. word[0] takes the low 24 bits of a draw and
// word[1] the low 22 bits. Every fourth item (i % 4 == 0, so 1,024 of 4,096) also gets bit 28 of
// word[1], which gives the quarter the header calls blended. Depths are whole numbers from 0 to
// 999.
std::vector<wsDrawItem> makeItems(uint32_t count) {
    std::mt19937 random(7);
    std::vector<wsDrawItem> items(count);
    for (uint32_t i = 0; i < count; ++i) {
        wsDrawItem& it = items[i];
        it.word[0] = random() & 0x00FFFFFFu;
        it.word[1] = (random() & 0x003FFFFFu) | (i % 4 == 0 ? 0x10000000u : 0u);
        it.setDepth(float(random() % 1000));
    }
    return items;
}

// Both lists are refilled from the same unsorted items on each iteration, outside the timed
// windows, so each side sorts identical input. The reference first stable-sorts everything by
// less3d. It then stable-sorts again by lessBlended, from the first item whose sortKey is at or
// above kBlendedKeyHigh shifted into the top 32 bits, to the end.
void BM_SortDrawItemsVersusStableSort(benchmark::State& state) {
    const std::vector<wsDrawItem> items = makeItems(4096);
    wsRenderView view;
    view.reserveLists();
    std::vector<wsDrawItem> reference;
    reference.reserve(items.size());
    double oursNs = 0, referenceNs = 0;
    for (auto _ : state) {
        view.drawItems3d.clear();
        for (const wsDrawItem& i : items) view.drawItems3d.push_back(i);
        reference.assign(items.begin(), items.end());
        const auto t0 = Clock::now();
        view.sortDrawItems();
        const auto t1 = Clock::now();
        std::stable_sort(reference.begin(), reference.end(),
                         [](const wsDrawItem& a, const wsDrawItem& b) { return drawitemorder::less3d(a.word, b.word); });
        auto first = std::find_if(reference.begin(), reference.end(), [](const wsDrawItem& i) {
            return drawitemorder::sortKey(i.word) >= uint64_t(drawitemorder::kBlendedKeyHigh) << 32;
        });
        std::stable_sort(first, reference.end(),
                         [](const wsDrawItem& a, const wsDrawItem& b) { return drawitemorder::lessBlended(a.word, b.word); });
        const auto t2 = Clock::now();
        // Totals are summed over all iterations, so the iteration count cancels out of the ratio,
        // and a ratio below 1 means sortDrawItems was faster.
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        referenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        benchmark::DoNotOptimize(view.drawItems3d.data());
        benchmark::DoNotOptimize(reference.data());
    }
    state.counters["ratio_sort_over_stable_sort"] = oursNs / referenceNs;
}
BENCHMARK(BM_SortDrawItemsVersusStableSort)->Unit(benchmark::kMicrosecond);

// A render device started headless, shared by the constant benchmarks.
wsRenderDevice* device() {
    // The lambda runs once, on the first call. setenv with 0 keeps any SDL_VIDEODRIVER already
    // set, and the instance pointer is set before init. If init fails the static stays null, so
    // every later call returns null and both device benchmarks skip with an error.
    static wsRenderDevice* rd = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto* d = new wsRenderDevice();
        wsRenderDevice::instance = d;
        return d->init(nullptr, "-window", 1) ? d : nullptr;
    }();
    return rd;
}

void BM_ConstantWritesVersusProgramUniform(benchmark::State& state) {
    wsRenderDevice* rd = device();
    if (!rd) {
        state.SkipWithError("no device");
        return;
    }
    wsShader& s = *rd->shaderManager->getShader(10);  // pair 48
    const hostgpu::ConstantHandle vector = s.fogColour, matrix = wsShader::findConstant("matWorldViewProj", s.vertexTable);
    const GLuint vertexProgram = s.vertexShader->glProgram(), pixelProgram = s.pixelShader->glProgram();
    // The reference writes go by GL location to the same two uniforms: the fog colour in the pixel
    // program and the matrix in the vertex program.
    const GLint vectorLocation = glGetUniformLocation(pixelProgram, "gFogColour");
    const GLint matrixLocation = glGetUniformLocation(vertexProgram, "matWorldViewProj");
    hostgpu::Matrix m = hostgpu::Matrix::identity();
    float v[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    double oursNs = 0, referenceNs = 0;
    constexpr int kWrites = 1000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Both loops set v[0] and the matrix's m[3][0] to i before each write, so the two paths
        // send the same 1,000 value pairs.
        for (int i = 0; i < kWrites; ++i) {
            v[0] = float(i);
            m.m[3][0] = float(i);
            s.setPixelVector(vector, v);
            s.setVertexMatrix(matrix, m);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kWrites; ++i) {
            v[0] = float(i);
            m.m[3][0] = float(i);
            glProgramUniform4fv(pixelProgram, vectorLocation, 1, v);
            // GL_TRUE makes GL read the 16 floats starting at m.m[0][0] transposed.
            glProgramUniformMatrix4fv(vertexProgram, matrixLocation, 1, GL_TRUE, &m.m[0][0]);
        }
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        referenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ratio_shader_base_over_program_uniform"] = oursNs / referenceNs;
}
BENCHMARK(BM_ConstantWritesVersusProgramUniform)->Unit(benchmark::kMillisecond);

void BM_MaterialCacheHitVersusMiss(benchmark::State& state) {
    wsRenderDevice* rd = device();
    if (!rd) {
        state.SkipWithError("no device");
        return;
    }
    wsShader& s = *rd->shaderManager->getShader(45);  // NormalMap: specular constants
    wsMaterialParameter params[3];
    const char* names[3] = {"g_specularPower", "g_specularScale", "g_specularColor"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(params[i].name, sizeof params[i].name, "%s", names[i]);
        params[i].type = i == 2 ? 4 : 2;
    }
    wsShaderMaterial material;
    material.setParameters(params, 3, 0, 3);
    // Binding happens once, before timing, so only the apply calls are measured.
    s.bindMaterialParameters(material);
    double hitNs = 0, missNs = 0;
    constexpr int kApplies = 1000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The hit loop applies the same material back to back. The miss loop resets the cache
        // before each apply, so its time also includes the 1,000 reset calls.
        for (int i = 0; i < kApplies; ++i) wsShader::applyMaterialParameters(s, &material, false);
        const auto t1 = Clock::now();
        for (int i = 0; i < kApplies; ++i) {
            wsShader::resetMaterialCache();
            wsShader::applyMaterialParameters(s, &material, false);
        }
        const auto t2 = Clock::now();
        hitNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        missNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ratio_cache_hit_over_miss"] = hitNs / missNs;
}
BENCHMARK(BM_MaterialCacheHitVersusMiss)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
