// Token lookup against std::unordered_map<std::string, int> over the same
// names: each lookup finds the index of an existing name. The tokens are
// looked up by text as callers write it (capitals, either case), folded while
// hashing; the map gets the stored text exactly. Reports nanoseconds per
// lookup for each and the ratio (tokens / map).
#include "engine/core/names/token.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

void BM_TokenLookupVersusUnorderedMap(benchmark::State& state)
{
    const int names = static_cast<int>(state.range(0));
    auto arena = std::make_unique<elTokenTextArena>();
    elTokenTable table(elTokenTraits{false, true, '\\'}, "bench", arena.get());
    std::unordered_map<std::string, int> map;
    std::vector<std::string> keys;
    std::vector<std::string> written;
    for (int i = 0; i < names; ++i) {
        std::string name = "graphics\\level_" + std::to_string(i % 17) + "\\prop_" + std::to_string(i);
        const int32_t index = table.addEntry(name.c_str());
        table.addUse(index);
        map.emplace(name, index);
        written.push_back("Graphics\\Level_" + std::to_string(i % 17) + "\\PROP_" + std::to_string(i));
        keys.push_back(std::move(name));
    }
    std::mt19937 rng(1);
    std::vector<size_t> order;
    for (int i = 0; i < 100000; ++i)
        order.push_back(std::uniform_int_distribution<size_t>(0, keys.size() - 1)(rng));

    double tokenNs = 0, mapNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t k : order)
            benchmark::DoNotOptimize(table.findText(written[k].c_str()));
        auto t1 = std::chrono::steady_clock::now();
        for (size_t k : order)
            benchmark::DoNotOptimize(map.find(keys[k])->second);
        auto t2 = std::chrono::steady_clock::now();
        tokenNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / double(order.size());
        mapNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / double(order.size());
    }
    const double runs = double(state.iterations());
    state.counters["token_ns_per_lookup"] = tokenNs / runs;
    state.counters["map_ns_per_lookup"] = mapNs / runs;
    state.counters["ratio_token_over_map"] = tokenNs / mapNs;
}
BENCHMARK(BM_TokenLookupVersusUnorderedMap)->Arg(64)->Arg(1024)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
