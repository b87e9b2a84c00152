// Capture post-processing and joining, each beside a reference in the same
// run: the ssao pass over a 2048 x 2048 capture with a worker per processor
// against one worker (the split should take at most 0.7 of the time on two
// cores), and joining a 4 x 4 grid of 1280 x 720 tiles against copying the
// same bytes file after file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/os/thread.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/capture/capturebmp.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A scratch folder made the working directory for one benchmark.
struct Scratch {
    // Captured before the constructor changes directory, so the destructor can return to it.
    fs::path previous = fs::current_path();
    std::string folder;
    Scratch() {
        char pattern[] = "/tmp/pelmar-bench-capture-XXXXXX";
        // mkdtemp replaces the Xs to make a fresh folder. Making it the working directory lets the
        // relative file names the benchmarks use land inside it.
        folder = mkdtemp(pattern);
        fs::current_path(folder);
    }
    ~Scratch() {
        // Leaves the folder before removing it. Removal errors go into ec and are ignored.
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

template <class F>
void writeImage(const std::string& path, uint32_t w, uint32_t h, F pixel, bool header = true) {
    std::ofstream out(path, std::ios::binary);
    if (header) {
        uint8_t bytes[kCaptureBmpHeaderBytes];
        writeCaptureBmpHeader(bytes, w, h);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    std::vector<uint32_t> row(w);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) row[x] = pixel(x, y);
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size() * 4));
    }
}

// The float's bit pattern, so a depth value can be stored as a pixel.
uint32_t floatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

void BM_SsaoWorkerPerProcessorVersusOne(benchmark::State& state) {
    Scratch scratch;
    constexpr uint32_t kSize = 2048;
    // The top byte is all ones, x's low 8 bits sit at bits 16–23 and y's at bits 8–15.
    writeImage("c.bmp", kSize, kSize, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8; });
    // A checker of 16 × 16 squares alternating depth 0.9 and 0.99. For example, x = 16, y = 0
    // gives (1 + 0) % 2 = 1, which is 0.99.
    writeImage("c_d.bmp", kSize, kSize, [](uint32_t x, uint32_t y) { return floatBits(0.9f + 0.09f * float((x / 16 + y / 16) % 2)); });
    wsRenderDevice rd;
    auto view = std::make_unique<wsRenderView>();
    view->kind = wsRenderView::kindGameArea;
    view->fieldOfView = view->previousFieldOfView = 60.0f;
    view->nearPlane = 0.1f;
    view->farPlane = 100.0f;
    const float ao[4] = {0.3f, 0.5f, 1.0f, 2.0f};
    std::memcpy(view->postEffectSettings.groupIValues, ao, sizeof ao);
    std::vector<wsRenderView*> views{view.get()};
    wsCaptureView capture;
    capture.name = "c";
    capture.renderViews = &views;
    capture.postMask = 0x200u;
    // Opened once, outside the loop; every pass reads these same two handles.
    wsHostFile colour("c.bmp", wsHostFile::Mode::read), depth("c_d.bmp", wsHostFile::Mode::read);
    // Never below one worker.
    const uint32_t processors = std::max(1u, host::processorCount());
    double manyNs = 0, oneNs = 0;
    for (auto _ : state) {
        // The same device is reused and only its worker count changes, so in each iteration the
        // per-processor pass runs first.
        rd.captureWorkerCount = processors;
        auto t0 = Clock::now();
        rd.postProcessCapture(&depth, nullptr, capture, &colour, kSize, kSize);
        auto t1 = Clock::now();
        rd.captureWorkerCount = 1;
        rd.postProcessCapture(&depth, nullptr, capture, &colour, kSize, kSize);
        auto t2 = Clock::now();
        manyNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        oneNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["processors"] = processors;
    state.counters["per_processor_ms"] = manyNs / double(state.iterations()) / 1e6;
    state.counters["one_worker_ms"] = oneNs / double(state.iterations()) / 1e6;
    state.counters["ratio_perprocessor_over_oneworker"] = manyNs / oneNs;
}
BENCHMARK(BM_SsaoWorkerPerProcessorVersusOne)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JoinGridVersusPlainCopy(benchmark::State& state) {
    Scratch scratch;
    constexpr uint32_t kW = 1280, kH = 720;
    constexpr int32_t kN = 4;
    std::vector<std::string> names;
    for (int32_t t = 0; t < kN * kN; ++t) {
        names.push_back("t_" + std::to_string(t) + ".bmp");
        // The top byte holds the tile number. x (below 1280) occupies bits 12–22 and y (below 720)
        // bits 0–11, so no fields overlap.
        writeImage(names.back(), kW, kH, [t](uint32_t x, uint32_t y) { return uint32_t(t) << 24 | x << 12 | y; });
    }
    double joinNs = 0, copyNs = 0;
    std::vector<uint8_t> buffer(1u << 20);
    for (auto _ : state) {
        {
            // Tiles are opened before t0, so opening is not timed. The scope closes them before
            // the copy side runs.
            std::vector<elSSP<wsHostFile>> tiles;
            for (const std::string& n : names) tiles.push_back(elSSP<wsHostFile>(new wsHostFile(n.c_str(), wsHostFile::Mode::read)));
            auto t0 = Clock::now();
            wsHostFile out("joined.bmp", wsHostFile::Mode::create);
            uint8_t header[kCaptureBmpHeaderBytes];
            // The joined image is 5120 × 2880, four tiles across and four down.
            writeCaptureBmpHeader(header, kW * kN, kH * kN);
            out.write(header, sizeof header);
            // A failed join marks the run as an error, but the time is still added.
            if (!joinCaptureTiles(tiles, out, kN, kW, kH, kCaptureBmpHeaderBytes)) state.SkipWithError("join failed");
            out.close();
            joinNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        }
        {
            auto t0 = Clock::now();
            wsHostFile out("copied.bmp", wsHostFile::Mode::create);
            for (const std::string& n : names) {
                wsHostFile in(n.c_str(), wsHostFile::Mode::read);
                in.seekTo(kCaptureBmpHeaderBytes);
                // Skips each tile's header and copies the rest in 1 MiB pieces until read returns
                // zero or less. The output is the same pixel bytes, 3,686,400 per tile, one file
                // after another with no header.
                for (int32_t got; (got = in.read(buffer.data(), uint32_t(buffer.size()))) > 0;) out.write(buffer.data(), uint32_t(got));
            }
            out.close();
            copyNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        }
    }
    state.counters["join_ms"] = joinNs / double(state.iterations()) / 1e6;
    state.counters["copy_ms"] = copyNs / double(state.iterations()) / 1e6;
    state.counters["ratio_join_over_copy"] = joinNs / copyNs;
}
BENCHMARK(BM_JoinGridVersusPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
