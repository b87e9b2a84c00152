// String-table lookups with the "_PC" variant suffix against
// std::unordered_map<std::string, int>: 100,000 lookups of keys as callers write them
// (mixed case), half of which have a "_PC" variant in the table. The manager hashes
// the key and suffix folded and walks one bucket; the map does the same two finds (the
// variant first, then the key) on keys lower-cased in advance. Reports nanoseconds per
// lookup for each and the ratio (manager / map).
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/stringmanager.h"
#include "tests/support/memoryfiles.h"
#include "tools/stringtable/stringtablewriter.h"

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void BM_FindTokenWithSuffixVersusUnorderedMap(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    std::string source;
    std::vector<std::string> written;
    for (int i = 0; i < keys; ++i) {
        const std::string key = "Menu_Item_" + std::to_string(i) + "_Label";
        source += "key " + key + " 0\ngb text " + std::to_string(i) + "\n";
        if (i % 2 == 0) source += "key " + key + "_PC 0\ngb pc text " + std::to_string(i) + "\n";
        written.push_back(key);
    }
    stringTable table;
    std::string error;
    parseStringSource(source, "bench", table, error);
    memoryFileManager files;
    files.add("strings/tokens.dat", writeTokensDat(table));
    elStringManager strings;
    strings.loadTokens(1u, kLanguageGb);
    std::strcpy(strings.variantSuffix, "_PC");

    std::unordered_map<std::string, int> map;
    for (int32_t i = 0; i < strings.getTokenCount(); ++i) map.emplace(lowered(strings.getTokenName(i)), i);
    std::vector<std::string> plainKeys, variantKeys;
    for (const std::string& key : written) {
        plainKeys.push_back(lowered(key));
        variantKeys.push_back(lowered(key + "_PC"));
    }

    std::mt19937 rng(1);
    std::vector<size_t> order;
    for (int i = 0; i < 100000; ++i) order.push_back(std::uniform_int_distribution<size_t>(0, written.size() - 1)(rng));

    double managerNs = 0, mapNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t k : order) benchmark::DoNotOptimize(strings.findToken(written[k].c_str()));
        auto t1 = std::chrono::steady_clock::now();
        for (size_t k : order) {
            auto it = map.find(variantKeys[k]);
            if (it == map.end()) it = map.find(plainKeys[k]);
            benchmark::DoNotOptimize(it->second);
        }
        auto t2 = std::chrono::steady_clock::now();
        managerNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / double(order.size());
        mapNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / double(order.size());
    }
    const double runs = double(state.iterations());
    state.counters["manager_ns_per_lookup"] = managerNs / runs;
    state.counters["map_ns_per_lookup"] = mapNs / runs;
    state.counters["ratio_manager_over_map"] = managerNs / mapNs;
}
BENCHMARK(BM_FindTokenWithSuffixVersusUnorderedMap)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
