// The save file's check register against zlib's crc32 over the same 64 KB,
// and a whole-profile save through the save game and the save device against
// a plain write, fsync, rename and folder fsync of the same bytes; both pairs
// measured in the same run, in a folder on the build tree's disk. Prints the
// ratios (ours / reference).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/math/checkvalue.h"
#include "game/save/savegame.h"
#include "platform/win/core/savedevice.h"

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

// The reference: the bytes written to a temporary file, flushed, renamed over
// the target and the folder flushed.
void plainDurableWrite(const std::string& folder, const std::vector<uint8_t>& bytes) {
    std::string temp = folder + "/plain.tmp", target = folder + "/plain.bin";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), target.c_str());
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

void BM_ProfileSaveVersusPlainDurableWrite(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path home = fs::current_path() / "bench-save-home";
    fs::remove_all(home);
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    wsSaveDevice device;
    if (device.setFolderName("bench") != 0) std::abort();
    gaSaveGame save(130, 72);
    if (!device.create("save.bin", save.getFileSize("save.bin")) || !save.save()) std::abort();
    std::vector<uint8_t> bytes(save.getFileSize("save.bin"), 0x5A);
    std::string folder = (home / "bench").string();
    double saveNs = 0, plainNs = 0;
    for (auto _ : state) {
        for (auto& slot : save.slots) slot.chunk->dirty = 1;
        auto t0 = std::chrono::steady_clock::now();
        if (!save.save()) std::abort();
        auto t1 = std::chrono::steady_clock::now();
        plainDurableWrite(folder, bytes);
        auto t2 = std::chrono::steady_clock::now();
        saveNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["save_ms"] = saveNs / 1e6 / double(state.iterations());
    state.counters["plain_ms"] = plainNs / 1e6 / double(state.iterations());
    state.counters["ratio_save_over_plain"] = saveNs / plainNs;
    fs::remove_all(home);
}
BENCHMARK(BM_ProfileSaveVersusPlainDurableWrite)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
