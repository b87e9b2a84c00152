// Visibility-set files are outside data: any bytes, raw or as damage applied
// to a well-formed file, must load or fail cleanly; queries at any position
// and player index must stay inside the set.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/visual/resources/pvs.h"
#include "tools/pwriter.h"

namespace {

const std::vector<uint8_t>& wellFormed() {
    static const std::vector<uint8_t> bytes = [] {
        pWriterFile f;
        f.objects = {"a", "b", "c"};
        f.secondName = "lod";
        // Cell centres lie at x 0, 10 and 20 with bounds 6 either side, so neighbouring cells
        // overlap from 4 to 6 and from 14 to 16; object b is visible only from the middle cell.
        for (int i = 0; i < 3; ++i) {
            pWriterCell c;
            c.centre[0] = float(i) * 10;
            c.min[0] = c.centre[0] - 6;
            c.max[0] = c.centre[0] + 6;
            c.visible = {1, uint8_t(i & 1), 1};
            f.cells.push_back(c);
        }
        return writePFile(f);
    }();
    return bytes;
}

float floatAt(const uint8_t* data, size_t size, size_t at) {
    // Reads a float from the query bytes, or returns 0 when fewer than four bytes remain.
    if (at + 4 > size) return 0;
    float f;
    std::memcpy(&f, data + at, 4);
    return f;
}

void exercise(const uint8_t* data, size_t size, const uint8_t* query, size_t querySize) {
    wsPVS p;
    if (!p.bind("t", data, size)) return;
    for (size_t at = 0; at + 13 <= querySize && at < 13 * 32; at += 13) {
        // Each 13-byte record is a player byte and three floats; the signed byte modulo 16 gives
        // players from -15 to 15, so negative indices get queried too, and at most 32 records are
        // used.
        const int32_t player = int32_t(int8_t(query[at])) % 16;
        const elVec3 pos(floatAt(query, querySize, at + 1), floatAt(query, querySize, at + 5),
                         floatAt(query, querySize, at + 9));
        p.findVisibleAt(player, pos);
        // The index one past the object count probes the upper bound.
        for (uint32_t i = 0; i <= p.objectCount(); ++i) (void)p.isVisible(player, i);
    }
    p.findVisibleAt(0, elVec3(NAN, INFINITY, -1e30f));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(data, size, data, size);
    std::vector<uint8_t> bytes = wellFormed();
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size();
        bytes[at] = data[i + 2];
    }
    if (size % 3 == 1) bytes.resize(size_t(data[size - 1]) * bytes.size() / 256);
    // The same input bytes serve as queries against both the raw and the patched file.
    exercise(bytes.data(), bytes.size(), data, size);
    return 0;
}
