// pelmar_ghostwriter <points.txt> <ghost.bin> [laps] [damage]: records a run of car
// positions ("x y z heading" lines) into a ghost file; damage makes a broken one
// (version, size, truncated, layer, rate0) for tests.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/ghostwriter/ghostrecording.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s points.txt ghost.bin [laps] [damage]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ghostWriterPoint> points;
    std::string error;
    if (!readGhostWriterPoints(text.str(), points, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const int laps = argc >= 4 ? std::atoi(argv[3]) : 1;
    const std::string damage = argc >= 5 ? argv[4] : "";
    if (!isGhostWriterDamage(damage)) {
        std::fprintf(stderr, "unknown damage \"%s\"\n", damage.c_str());
        return 2;
    }
    const std::vector<uint8_t> bytes = writeGhostRecording(points, laps, damage);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
