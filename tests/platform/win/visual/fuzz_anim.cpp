// Animation files are outside data: any bytes, raw or as damage applied to a
// well-formed file, must bind or fail cleanly, and every sample of a bound
// file must stay inside it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/win/visual/resources/animation.h"
#include "tools/animwriter.h"

namespace {

const std::vector<uint8_t>& wellFormed() {
    static const std::vector<uint8_t> bytes = [] {
        animWriterFile f;
        f.lengthSeconds = 1;
        for (int c = 0; c < 2; ++c) {
            animWriterChannel ch;
            ch.name = c ? "b" : "a";
            for (int k = 0; k < 16; ++k) {
                animWriterTrack& t = ch.tracks[size_t(k)];
                t.interpolation = k % 3 == 0 ? 2 : (k % 3 == 1 ? 1 : 6);
                t.times = {0, 0.5f, 1};
                const size_t v = (k == 7 || k == 11 || k == 15) ? 3 : 1;
                t.values.assign(3 * v, float(k));
                if (t.interpolation == 2) {
                    t.inTangents = {0, 0, 0.4f, 1, 0.9f, 2};
                    t.outTangents = {0.1f, 0, 0.6f, 1, 1, 2};
                }
            }
            f.channels.push_back(ch);
            animWriterJoint j;
            j.name = ch.name;
            j.flags = 0x3FF;
            f.joints.push_back(j);
        }
        return writeAnimFile(f);
    }();
    return bytes;
}

void exercise(const uint8_t* data, size_t size) {
    wsAnimation a;
    if (!a.bind(data, size)) return;
    const float times[] = {-1.0f, 0.0f, 0.5f, 1.0f, 1e9f, NAN, INFINITY};
    for (uint32_t c = 0; c <= a.channelCount(); ++c) {
        wsBonePose pose;
        a.initNodeCache(int32_t(c), pose);
        for (float t : times) {
            elMatrix43 m;
            a.sampleNode(int32_t(c), t, true, &pose, m);
            a.sampleNode(int32_t(c), t, false, nullptr, m);
            for (int k = 0; k < 16; ++k) a.sampleTrack(k, int32_t(c), t, k & 1, 2);
            float uv[2], rot[4];
            a.sampleTexture(int32_t(c), t, uv, rot);
        }
    }
    (void)a.lengthFrames();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(data, size);
    // Three-byte patches (offset, value) over the well-formed file; a final
    // odd byte cuts it.
    std::vector<uint8_t> bytes = wellFormed();
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size();
        bytes[at] = data[i + 2];
    }
    if (size % 3 == 1) bytes.resize(size_t(data[size - 1]) * bytes.size() / 256);
    exercise(bytes.data(), bytes.size());
    return 0;
}
