// Ghost files are outside data: any bytes, raw or as damage to a well-formed
// recording, are refused or play back to a clean end.
#include <cstdint>
#include <vector>

#include "game/ghost/ghost.h"
#include "tools/ghostwriter/ghostrecording.h"

namespace {

const std::vector<uint8_t>& wellFormed() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<ghostWriterPoint> points;
        for (int i = 0; i < 40; ++i) points.push_back({0.1f * float(i), 0.0f, 0.5f * float(i), 0.01f * float(i)});
        points[20].x += 5.0f;
        return writeGhostRecording(points, 1, "");
    }();
    return bytes;
}

void play(const uint8_t* data, size_t size) {
    gaGhost ghost;
    if (!ghost.loadFileBytes(data, size)) return;
    ghost.start(1, 1, 1.0f / 60.0f);
    ghost.peekFirstFrame();
    for (int i = 0; i < 4000 && !ghost.finished; ++i) ghost.playFrame(0.05f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        play(data + 1, size - 1);
        return 0;
    }
    // Two-byte patches (offset, value) over the well-formed file.
    std::vector<uint8_t> file = wellFormed();
    for (size_t i = 1; i + 1 < size; i += 2) file[data[i] % file.size()] = data[i + 1];
    play(file.data(), file.size());
    return 0;
}
