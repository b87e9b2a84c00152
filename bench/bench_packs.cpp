// Reading members through the packs (cached stream, read-ahead, inflate for
// deflated members) against a plain read loop over the same bytes in a loose
// file. Each benchmark times both in the same iterations and reports the
// ratio pack time / plain time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <zlib.h>

#include "platform/host/os/asyncfile.h"
#include "platform/win/core/filemanager.h"
#include "tools/packwriter.h"

namespace {

// 4 << 20 = 4,194,304 bytes per large member.
constexpr size_t kMemberSize = 4 << 20;
// Small members: opening the member (finding it in the zip) weighs as much
// as reading it, so each iteration opens and reads this many of them.
constexpr size_t kSmallSize = 16 << 10;
// Reads 64 × 16 KiB = 1 MiB per iteration for the small member.
constexpr int kSmallOpens = 64;

struct fixture {
  std::string dir;
  std::vector<uint8_t> noise;
  std::vector<uint8_t> text;
  std::vector<uint8_t> small;
  wsFileManager* manager = nullptr;

  fixture() {
    char tmpl[] = "/tmp/pelmar-bench-packs-XXXXXX";
    // mkdtemp fills in the six X characters with a fresh name and creates the folder.
    dir = mkdtemp(tmpl);
    noise.resize(kMemberSize);
    uint32_t seed = 1;
    for (auto& b : noise) {
      // A linear congruential step whose top 8 bits become the byte. Seed 1 gives the same noise
      // on every run.
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    text.resize(kMemberSize);
    // Repeats a 23-character phrase XORed with (i / 4096) & 7, so the pattern shifts every 4096
    // bytes and repeats every 32 KiB. Byte 5000 is phrase index 9, 'm', XORed with 1, giving 'l'.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("a pack member of words\n"[i % 23] ^ ((i / 4096) & 7));
    packWriterOutput out;
    small.assign(noise.begin(), noise.begin() + kSmallSize);
    // The third field marks a member as deflated; only the text member is.
    packBuild({{"bench/stored.bin", noise, false}, {"bench/deflated.txt", text, true}, {"bench/small.bin", small, false}},
              out);
    packWriteLevel(dir, 0, out);
    // Loose copies with identical bytes give the plain reads the same data.
    packWriteBytes(dir + "/stored.bin", noise);
    packWriteBytes(dir + "/deflated.txt", text);
    packWriteBytes(dir + "/small.bin", small);
    manager = new wsFileManager();
    manager->setDataRoot(dir);
    // Packs are mounted only after the data root is set.
    manager->mountPacks();
  }
  ~fixture() {
    delete manager;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

fixture& data() {
  // Built on first use by any benchmark, shared by all of them and destroyed at exit.
  static fixture f;
  return f;
}

size_t readPacked(const char* path, std::vector<uint8_t>& buffer) {
  // Opens with mode 1 and reads in 64 KiB steps until read returns 0 or less, returning the byte
  // count. The buffer must hold at least 65536 bytes.
  elSSP<elFile> f = data().manager->open(path, 1);
  size_t done = 0;
  for (;;) {
    int32_t got = f->read(buffer.data(), 65536);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t readPlain(const std::string& path, std::vector<uint8_t>& buffer) {
  // The same loop over the loose file, where the host file reports 64-bit counts.
  hostFile f;
  f.open(path.c_str());
  size_t done = 0;
  for (;;) {
    int64_t got = f.read(buffer.data(), 65536);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Forgets that members matched their CRC, so the next whole read checks again
// (as the first read after mounting does).
void forgetChecks() {
  wsPackRecord& pack = data().manager->packRecord(0);
  // Clears the checked flag of every directory entry in pack 0.
  for (size_t i = 0; i < pack.directory.entries.size(); ++i) pack.checked[i].store(0);
}

void runPair(benchmark::State& state, const char* packPath, const char* plainName, int opens = 1,
             size_t memberSize = kMemberSize, bool firstRead = false) {
  std::vector<uint8_t> buffer(65536);
  std::string plain = data().dir + "/" + plainName;
  double packSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    // Cleared before t0, so the clearing itself is not timed.
    if (firstRead) forgetChecks();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < opens; ++i) benchmark::DoNotOptimize(readPacked(packPath, buffer));
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < opens; ++i) benchmark::DoNotOptimize(readPlain(plain, buffer));
    auto t2 = std::chrono::steady_clock::now();
    double p = std::chrono::duration<double>(t1 - t0).count();
    packSeconds += p;
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    // Only the pack time is reported; the plain time goes into plain_us and the ratio.
    state.SetIterationTime(p);
  }
  // The small member gives 64 × 16384 = 1,048,576 bytes per iteration; the large ones give
  // 4,194,304.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * opens * static_cast<int64_t>(memberSize));
  state.counters["plain_us"] = benchmark::Counter(plainSeconds * 1e6 / static_cast<double>(state.iterations()));
  // Reports 0 when the plain side measured no time.
  state.counters["ratio_pack_over_plain"] = plainSeconds > 0 ? packSeconds / plainSeconds : 0.0;
}

void BM_StoredMemberVsPlainRead(benchmark::State& state) { runPair(state, "bench/stored.bin", "stored.bin"); }
void BM_DeflatedMemberVsPlainRead(benchmark::State& state) { runPair(state, "bench/deflated.txt", "deflated.txt"); }

// The first whole read of a member after mounting also checks its CRC.
void BM_StoredMemberFirstReadVsPlainRead(benchmark::State& state) {
  runPair(state, "bench/stored.bin", "stored.bin", 1, kMemberSize, true);
}
void BM_DeflatedMemberFirstReadVsPlainRead(benchmark::State& state) {
  runPair(state, "bench/deflated.txt", "deflated.txt", 1, kMemberSize, true);
}

void BM_SmallStoredMembersVsPlainRead(benchmark::State& state) {
  runPair(state, "bench/small.bin", "small.bin", kSmallOpens, kSmallSize);
}

// The deflated member read through the pack against zlib inflating the same
// member bytes in memory in one call (what uncompress does), the bytes taken
// from the zip beforehand.
void BM_DeflatedMemberVsUncompress(benchmark::State& state) {
  std::vector<uint8_t> packed;
  {
    // With raw = 1, unzOpenCurrentFile2 returns the member's deflate stream as stored, without
    // inflating it, and fills in method and level.
    unzFile zip = unzOpen64((data().dir + "/vfs.zip").c_str());
    int method = 0, level = 0;
    if (zip == nullptr || unzLocateFile(zip, "bench/deflated.txt", 0) != UNZ_OK ||
        unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) {
      state.SkipWithError("cannot read the member's deflated bytes");
      return;
    }
    std::vector<uint8_t> chunk(65536);
    // Collects the raw bytes 64 KiB at a time.
    for (int got; (got = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0;)
      packed.insert(packed.end(), chunk.begin(), chunk.begin() + got);
    unzCloseCurrentFile(zip);
    unzClose(zip);
  }
  std::vector<uint8_t> buffer(65536);
  // The output is sized to the whole member, so one Z_FINISH call can inflate everything.
  std::vector<uint8_t> whole(kMemberSize);
  double packSeconds = 0, zlibSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readPacked("bench/deflated.txt", buffer));
    auto t1 = std::chrono::steady_clock::now();
    // A fresh stream each iteration puts init and end inside the zlib time.
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, matching the bytes taken from
    // the zip.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = whole.data();
    z.avail_out = static_cast<uInt>(whole.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    benchmark::DoNotOptimize(whole.data());
    auto t2 = std::chrono::steady_clock::now();
    const double p = std::chrono::duration<double>(t1 - t0).count();
    packSeconds += p;
    zlibSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMemberSize));
  state.counters["zlib_us"] = benchmark::Counter(zlibSeconds * 1e6 / static_cast<double>(state.iterations()));
  state.counters["ratio_pack_over_uncompress"] = zlibSeconds > 0 ? packSeconds / zlibSeconds : 0.0;
}

BENCHMARK(BM_StoredMemberVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflatedMemberVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredMemberFirstReadVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflatedMemberFirstReadVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallStoredMembersVsPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflatedMemberVsUncompress)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
