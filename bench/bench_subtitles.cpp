// Subtitle scripts: lexing and reading a 1 MB script into its timed lines, against
// a plain memchr loop that finds every '<', '[' and newline of the same text, in
// the same run. Prints ratio_vs_memchr = ours / reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "game/audio/audiogame.h"
#include "game/audio/subtitle.h"

namespace {

using clock_type = std::chrono::steady_clock;

// About 1 MB of script in fewer lines than a script keeps: time tags, long lines
// with punctuation, page blocks.
std::string makeScript() {
    std::string s;
    int n = 0;
    while (s.size() < (1u << 20)) {
        if (n % 50 == 0) s += "[1 4 7 10.5]\n";
        s += "<" + std::to_string(n) + ".5>";
        for (int k = 0; k < 5; ++k) s += "Turn left at the tower, then jump the gap. Hold it! ";
        s += "\n";
        ++n;
    }
    return s;
}

size_t referenceScan(const std::string& text) {
    size_t found = 0;
    for (const char c : {'<', '[', '\n'}) {
        const char* p = text.data();
        const char* end = p + text.size();
        while ((p = static_cast<const char*>(std::memchr(p, c, size_t(end - p)))) != nullptr) {
            ++found;
            ++p;
        }
    }
    return found;
}

void BM_SubtitleScriptVersusMemchr(benchmark::State& state) {
    const std::string script = makeScript();
    double ours = 0.0, reference = 0.0;
    size_t lines = 0, marks = 0;
    for (auto _ : state) {
        gaSubtitle subtitle;
        const auto t0 = clock_type::now();
        subtitle.loadScript(script.data(), script.size());
        const auto t1 = clock_type::now();
        marks = referenceScan(script);
        const auto t2 = clock_type::now();
        lines = subtitle.lines.size();
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(marks);
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    state.counters["script_bytes"] = double(script.size());
    state.counters["lines"] = double(lines);
    state.counters["ours_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["memchr_ms"] = 1e3 * reference / double(state.iterations());
    state.counters["ratio_vs_memchr"] = reference > 0 ? ours / reference : 0.0;
}
BENCHMARK(BM_SubtitleScriptVersusMemchr)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
