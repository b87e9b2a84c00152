// The game thread's side of the renderer: worldToScreen against a
// hand-written row-vector multiply and divide with the matrix made once, and
// the recording of 16 views of 2,000 visuals (contexts adding one item each)
// against the same context calls made directly, and against a loop copying as
// many 32-byte items. Prints the ratios and the
// allocations per recorded frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/visual/visual3d.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "tests/support/graphicsdoubles.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

void BM_WorldToScreenVersusRowVectorMultiply(benchmark::State& state) {
    wsGraphicsDevice device;
    device.attachRenderer(nullptr, 0.5f);
    elSSP<elViewport> view = gfxtest::makeView(0, 0, 0, 0, 1279, 719);
    elCamera& camera = *view->camera;
    camera.aspect = 16.0f / 9.0f;
    camera.fov = 60.0f;
    camera.transform.row[3] = elVec3(3, 4, -20);
    std::vector<elVec3> points;
    for (int i = 0; i < 1000; ++i) points.emplace_back(float(i % 37) - 18.0f, float(i % 11) - 5.0f, float(i % 53) + 1.0f);
    const hostgpu::Vector3 eye{3, 4, -20}, at{3, 4, -19}, up{0, 1, 0};
    const hostgpu::Matrix m = hostgpu::matrixMultiply(hostgpu::matrixLookAtRH(eye, at, up),
                                                      hostgpu::matrixPerspectiveFovRH(60.0f * 0.017453293f, camera.aspect,
                                                                                      camera.nearDistance, camera.farDistance));
    double deviceNs = 0, referenceNs = 0;
    for (auto _ : state) {
        float sum = 0;
        auto t0 = Clock::now();
        for (int r = 0; r < 1000; ++r)
            for (const elVec3& p : points) {
                float x = 0, y = 0;
                if (device.worldToScreen(camera, p, x, y, *view)) sum += x + y;
            }
        auto t1 = Clock::now();
        for (int r = 0; r < 1000; ++r)
            for (const elVec3& p : points) {
                const float X = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
                const float Y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
                const float W = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
                if (W > 0.0f) {
                    const float sx = (X / W + 1.0f) * 0.5f, sy = (1.0f - Y / W) * 0.5f;
                    if (sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1) sum += sx * 1279.0f + sy * 719.0f;
                }
            }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(sum);
        deviceNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        referenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double calls = 1e6 * double(state.iterations());
    state.counters["device_ns_per_call"] = deviceNs / calls;
    state.counters["reference_ns_per_call"] = referenceNs / calls;
    state.counters["ratio_device_over_reference"] = deviceNs / referenceNs;
}
BENCHMARK(BM_WorldToScreenVersusRowVectorMultiply)->Unit(benchmark::kMillisecond);

// The reference makes the calls the recording makes for every visual of every
// view: the context's culling question, then its syncFrame into the view's 3D
// list, with each view's camera planes computed first; what it leaves out is
// the recording's own bookkeeping. The copy of as many items is kept for
// information.
void BM_RecordingVersusContextCalls(benchmark::State& state) {
    constexpr int kViews = 16, kVisuals = 2000;
    gfxtest::Makers::reset(nullptr);
    wsGraphicsDevice device;
    device.attachRenderer(nullptr, 0.5f);
    device.setContextMakers(gfxtest::Makers::all());
    std::vector<elSSP<elViewport>> views;
    std::vector<elSSP<elVisual>> visuals;
    for (int v = 0; v < kViews; ++v) views.push_back(gfxtest::makeView(v % 12, 0));
    for (int i = 0; i < kVisuals; ++i) {
        elVisual3d* visual = new elVisual3d();
        visual->model = elModelResource("bench");
        visuals.push_back(elSSP<elVisual>(visual));
        for (auto& v : views) v->visuals.push_back(visuals.back());
    }
    for (int i = 0; i < 4; ++i) device.endFrame();  // views and lists take their room

    // The reference's render views, their lists given the same room.
    std::vector<std::unique_ptr<wsRenderView>> direct;
    for (int v = 0; v < kViews; ++v) {
        direct.push_back(std::make_unique<wsRenderView>());
        direct.back()->reserveLists();
    }

    std::vector<wsDrawItem> source(kViews * kVisuals), target;
    target.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) source[i].word[0] = uint32_t(i);
    double recordNs = 0, callsNs = 0, copyNs = 0;
    long frames = 0;
    g_allocations = 0;
    for (auto _ : state) {
        g_counting = true;
        auto t0 = Clock::now();
        device.endFrame();
        auto t1 = Clock::now();
        g_counting = false;
        for (int v = 0; v < kViews; ++v) {
            elViewport& view = *views[size_t(v)];
            wsRenderView& rv = *direct[size_t(v)];
            rv.drawItems3d.clear();
            view.camera->computeFrustumPlanes();
            for (const elSSP<elVisual>& visual : view.visuals) {
                wsVisualContext* context = static_cast<wsVisualContext*>(visual->context.get());
                if (context->isCulled(0, view)) continue;
                context->syncFrame(0, view, rv, rv.drawItems3d);
            }
            benchmark::DoNotOptimize(rv.drawItems3d.data());
        }
        auto t2 = Clock::now();
        target.clear();
        for (const wsDrawItem& item : source) target.push_back(item);
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(target.data());
        recordNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        callsNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        copyNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        ++frames;
    }
    state.counters["record_us_per_frame"] = recordNs / double(frames) / 1000.0;
    state.counters["calls_us_per_frame"] = callsNs / double(frames) / 1000.0;
    state.counters["copy_us_per_frame"] = copyNs / double(frames) / 1000.0;
    // The figure first (counters are reported in name order), the copy for information.
    state.counters["ratio_record_over_calls"] = recordNs / callsNs;
    state.counters["ratio_record_over_copy"] = recordNs / copyNs;
    state.counters["allocations_per_frame"] = double(g_allocations.load()) / double(frames);
    for (auto& v : views) v->visuals.clear();
}
BENCHMARK(BM_RecordingVersusContextCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
