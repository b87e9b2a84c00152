// The save file's check register against zlib's crc32 over the same 64 KB,
// both measured in the same run; prints the ratio (check / crc32).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/checkvalue.h"

namespace {

void BM_CheckRegisterVersusCrc32(benchmark::State& state) {
    std::vector<uint8_t> bytes(64 * 1024);
    std::mt19937 rng(1);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    double checkNs = 0, crcNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        uint32_t a = computeCheckValue(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(a);
        auto t1 = std::chrono::steady_clock::now();
        uLong c = crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));
        benchmark::DoNotOptimize(c);
        auto t2 = std::chrono::steady_clock::now();
        checkNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        crcNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["check_us"] = checkNs / 1000.0 / double(state.iterations());
    state.counters["crc32_us"] = crcNs / 1000.0 / double(state.iterations());
    state.counters["ratio_check_over_crc32"] = checkNs / crcNs;
}
BENCHMARK(BM_CheckRegisterVersusCrc32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
