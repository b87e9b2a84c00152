// pelmar_seedbytes <source.seeds> <folder>: writes each seed of the text source
// as <folder>/<name>; see tools/seedbytes/seedtext.h for the text form.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/seedbytes/seedtext.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelmar_seedbytes <source.seeds> <folder>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<SeedFile> seeds;
    std::string error;
    // Parsing finishes before any file is written, so a syntax error leaves the folder untouched.
    if (!parseSeedText(text, seeds, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::error_code ec;
    // A failure here is not reported itself; it shows up as the first write failing.
    std::filesystem::create_directories(argv[2], ec);
    for (const SeedFile& s : seeds) {
        // parseSeedText admits only names of letters, digits, _, - and . without a leading dot, so
        // each file goes directly into the folder; an existing file is replaced.
        std::ofstream out(std::filesystem::path(argv[2]) / s.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        // Stops at the first failed write; seeds already written stay.
        if (!out) {
            std::fprintf(stderr, "%s/%s: cannot write\n", argv[2], s.name.c_str());
            return 1;
        }
    }
    return 0;
}
