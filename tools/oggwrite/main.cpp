// pelmar_oggwrite --samples <folder>: writes the sample music as <folder>/<name>.ogg.
// pelmar_oggwrite --seeds <folder>: small fuzzing seeds (whole, truncated, garbage, absurd
// codebooks).
// pelmar_oggwrite --tone <out.ogg> <rate> <channels> <seconds>: one tone track.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/oggwrite/oggwriter.h"

namespace {
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int writeSamples(const std::string& folder) {
    for (const SampleTrack& t : sampleTracks()) {
        if (!writeFile(folder + "/" + t.name + ".ogg", toneOgg(t.rate, t.channels, t.seconds, t.frequency))) {
            std::fprintf(stderr, "pelmar_oggwrite: cannot write %s\n", t.name.c_str());
            return 1;
        }
    }
    return 0;
}

// The music fuzzer reads 8 steering bytes (looping, held reads, stop and play)
// before the file.
std::vector<uint8_t> steered(std::vector<uint8_t> steer, const std::vector<uint8_t>& file) {
    steer.insert(steer.end(), file.begin(), file.end());
    return steer;
}

size_t lastPageStart(const std::vector<uint8_t>& file) {
    static const uint8_t capture[4] = {'O', 'g', 'g', 'S'};
    size_t last = 0;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (std::memcmp(file.data() + i, capture, 4) == 0) last = i;
    return last;
}

int writeSeeds(const std::string& folder) {
    std::vector<uint8_t> mono = toneOgg(8000, 1, 0.1f, 400.0f);
    bool ok = writeFile(folder + "/mono.ogg", steered({1, 0, 0, 0, 0, 0, 0, 0}, mono));
    ok = ok && writeFile(folder + "/stereo.ogg", steered({0, 1, 5, 2, 0, 9, 0, 1}, toneOgg(8000, 2, 0.1f, 300.0f)));
    ok = ok && writeFile(folder + "/truncated.ogg", steered({1, 2, 0, 4, 0, 0, 3, 0}, truncated(mono, mono.size() * 2 / 3)));
    ok = ok && writeFile(folder + "/garbage.bin", garbage(512, 7));
    // Headers declaring codebooks of 65535 x 255 values each: refused before decoding.
    ok = ok && writeFile(folder + "/hugebooks.ogg", steered({1, 0, 0, 0, 0, 0, 0, 0}, handmadeSetupOgg(24, 255, 65535)));
    // Headers and no audio, looped: ends instead of reopening for ever.
    ok = ok && writeFile(folder + "/silentloop.ogg", steered({1, 0, 0, 0, 0, 0, 0, 0}, handmadeSetupOgg(2, 2, 16)));
    // The looped mono seed with one byte of its only audio page changed: the page
    // fails its checksum and is dropped, leaving headers and no audio (a stream
    // that once reopened for ever).
    std::vector<uint8_t> damaged = steered({1, 0, 0, 0, 0, 0, 0, 0}, mono);
    const size_t audioPage = lastPageStart(damaged);
    if (audioPage + 46 > damaged.size()) return 1;
    damaged[audioPage + 45] ^= 0x03;
    ok = ok && writeFile(folder + "/regress-silentloop.bin", damaged);
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--samples") == 0) return writeSamples(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) return writeSeeds(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "--tone") == 0) {
        uint32_t rate = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        uint32_t channels = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
        float seconds = std::strtof(argv[5], nullptr);
        return writeFile(argv[2], toneOgg(rate, channels, seconds, 440.0f)) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: pelmar_oggwrite --samples <folder> | --seeds <folder> | --tone <out> <rate> <channels> <seconds>\n");
    return 2;
}
