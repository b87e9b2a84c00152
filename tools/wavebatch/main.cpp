// pelmar_wavebatch <manifest> <out.wavebatch>: makes a wave batch from a manifest.
// pelmar_wavebatch --wav <manifest> <folder>: writes each entry as <name>.wav (IMA
// ADPCM WAV for compressed entries) for checking against other decoders.
// pelmar_wavebatch --seeds <batch folder> <adpcm folder>: small fuzzing seeds.
// pelmar_wavebatch --batch-seeds <folder> | --block-seeds <folder>: one kind of them.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/wavebatch/manifest.h"
#include "tools/wavebatch/wavebatchwriter.h"

namespace {
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}  // namespace

// Seeds: whole batches (plain, compressed, damaged) and, for the block decoder, a
// 40-byte format, the decoded count, 4 spare bytes and the blocks. Either folder
// may be empty: its seeds are then not written.
int writeSeeds(const std::string& batches, const std::string& blocks) {
    std::vector<WaveBatchEntry> entries = {
        pcmEntry("pcm", makeTone(8000, 1, 0.01f, 500, 0.5f), 1, 8000),
        adpcmEntry("mono", makeSweep(8000, 1, 0.02f, 200, 900, 0.5f), 1, 8000, 36),
        adpcmEntry("stereo", makeNoise(8000, 2, 0.02f, 0.3f, 2), 2, 8000, 72),
    };
    entries[0].markers = {0, 20, 40};
    bool ok = true;
    if (!batches.empty()) {
        std::vector<uint8_t> batch = writeWaveBatch(entries);
        ok = writeFile(batches + "/three.wavebatch", batch);
        ok = ok && writeFile(batches + "/names.wavebatch", damageWaveBatch(batch, BatchDamage::NameOutside));
        ok = ok && writeFile(batches + "/align.wavebatch", damageWaveBatch(batch, BatchDamage::BlockAlignZero));
    }
    for (size_t i = 1; i < entries.size() && !blocks.empty(); ++i) {
        std::vector<uint8_t> seed(host::WaveFormat::kBytes + 8, 0);
        entries[i].format.write(seed.data());
        uint32_t total = entries[i].totalSamples;
        for (int k = 0; k < 4; ++k) seed[host::WaveFormat::kBytes + k] = static_cast<uint8_t>(total >> (8 * k));
        seed.insert(seed.end(), entries[i].data.begin(), entries[i].data.end());
        ok = ok && writeFile(blocks + "/" + entries[i].name + ".bin", seed);
    }
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--seeds") == 0) return writeSeeds(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--batch-seeds") == 0) return writeSeeds(argv[2], "");
    if (argc == 3 && std::strcmp(argv[1], "--block-seeds") == 0) return writeSeeds("", argv[2]);
    bool wav = argc == 4 && std::strcmp(argv[1], "--wav") == 0;
    if (argc != 3 && !wav) {
        std::cerr << "usage: pelmar_wavebatch [--wav] <manifest> <output>\n";
        return 2;
    }
    const char* manifestPath = argv[wav ? 2 : 1];
    std::string output = argv[wav ? 3 : 2];
    std::ifstream in(manifestPath);
    if (!in) {
        std::cerr << manifestPath << ": cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<WaveBatchEntry> entries;
    std::string error;
    if (!parseManifest(text.str(), entries, error)) {
        std::cerr << manifestPath << ": " << error << "\n";
        return 1;
    }
    if (wav) {
        for (const WaveBatchEntry& e : entries)
            if (!writeFile(output + "/" + e.name + ".wav", writeWav(e))) {
                std::cerr << output << "/" << e.name << ".wav: cannot be written\n";
                return 1;
            }
        return 0;
    }
    if (!writeFile(output, writeWaveBatch(entries))) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}
