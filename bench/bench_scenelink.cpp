// 10^5 live-link lines (GET, SET and SETTRANSFORM over 100 links) offered to
// the listeners as the main game thread offers them, against tokenising the
// same lines with sscanf alone. Prints the ratio (ours / sscanf).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/link/enginelistener.h"
#include "engine/link/linkmanager.h"
#include "engine/link/scenelink.h"

namespace {

// Line i addresses link (i * 37) % 100; since 37 and 100 share no factor, every 100 consecutive
// lines reach each link once, for example i = 3 reaches link 11.
constexpr int kLinks = 100;
constexpr int kLines = 100000;

// It registers itself as the scene link singleton through the base constructor, and it counts the
// bytes of each reply instead of sending it.
class CountingSceneLink : public elSceneLink, public elSingleton<elSceneLink> {
public:
    CountingSceneLink() : elSingleton<elSceneLink>(this) {}
    void stop() override {}
    void sendLine(const char* text) override { bytes += std::char_traits<char>::length(text); }
    size_t bytes = 0;
};

// Each link exposes a float Speed and a Vec3 Offset and keeps its transform in memory, so GET, SET
// and SETTRANSFORM lines all find a target.
class BenchLink : public elLink {
public:
    explicit BenchLink(const char* n) : elLink(n) {
        addParam(&speed, elLinkParamType::Float, "Speed", 0);
        addParam(&offset, elLinkParamType::Vec3, "Offset", 0);
    }
    void setTransform(const elMatrix43& m) override { transform = m; }
    void getTransform(elMatrix43& m) override { m = transform; }
    float speed = 0.0f;
    elVec3 offset;
    elMatrix43 transform;
};

std::vector<std::string> makeLines() {
    std::vector<std::string> lines;
    lines.reserve(kLines);
    char text[128];
    for (int i = 0; i < kLines; ++i) {
        const int link = (i * 37) % kLinks;
        // The three commands take turns: i = 4 gives "SET link48 Offset 4.5 2 -4", and i = 5 gives
        // "SETTRANSFORM link85 1, 2, 5 0 5 0".
        switch (i % 3) {
        case 0: std::snprintf(text, sizeof text, "GET link%d Speed", link); break;
        case 1: std::snprintf(text, sizeof text, "SET link%d Offset %d.5 2 -%d", link, i % 50, i % 7); break;
        default: std::snprintf(text, sizeof text, "SETTRANSFORM link%d 1, 2, %d 0 %d 0", link, i % 9, i % 360); break;
        }
        lines.emplace_back(text);
    }
    return lines;
}

void BM_LinesThroughTheListenersVersusSscanf(benchmark::State& state) {
    CountingSceneLink link;
    elLinkManager manager;
    elSceneLinkEngineListener engine;
    // The manager listener takes slot 0 and the engine listener slot 1.
    elSceneLink::placeListener(&manager, 0);
    elSceneLink::placeListener(&engine, 1);
    std::vector<elSSP<BenchLink>> links;
    // The names link0 to link99 match the names the lines use.
    for (int i = 0; i < kLinks; ++i) links.emplace_back(new BenchLink(("link" + std::to_string(i)).c_str()));
    const std::vector<std::string> lines = makeLines();

    double oursNs = 0.0, plainNs = 0.0;
    float sink = 0.0f;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& line : lines) elSceneLink::dispatch(line.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        for (const std::string& line : lines) {
            char command[64], name[256], param[256];
            float v[6] = {0, 0, 0, 0, 0, 0};
            // The widths keep each field inside its buffer; any float the line lacks stays 0.
            std::sscanf(line.c_str(), "%63s %255s %255s %f %f %f %f %f %f", command, name, param, &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5]);
            // Folding parsed values into sink keeps the parsing from being optimised away.
            sink += v[0] + float(command[0]) + float(name[0]);
        }
        const auto t2 = std::chrono::steady_clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(link.bytes);
    state.counters["ours_ms"] = oursNs / 1e6 / double(state.iterations());
    state.counters["sscanf_ms"] = plainNs / 1e6 / double(state.iterations());
    state.counters["ratio_listeners_over_sscanf"] = oursNs / plainNs;
}

}  // namespace

// A fixed five iterations, each dispatching and scanning all 10^5 lines.
BENCHMARK(BM_LinesThroughTheListenersVersusSscanf)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
