/*
 * Decodes an animation file from a byte buffer into wsAnimFileData. The header gives the table
 * counts and offsets, and every byte from the key offset to the end of the file becomes one float
 * array. Each channel's tracks are checked to lie inside that array before the joint records are
 * read. A failure returns false with a message and leaves out holding whatever was filled before
 * it.
 */
#include "platform/win/visual/files/animfile.h"

#include "platform/win/visual/files/visualfile.h"

namespace {
// Stores the message only when the caller asked for one; every failure path returns through here,
// so the result is always false.
bool animFail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}
}  // namespace

bool wsReadAnimFile(const uint8_t* data, size_t size, wsAnimFileData& out, std::string* error) {
    // Resetting first means no field from an earlier call survives, even when a check below fails.
    out = wsAnimFileData();
    const wsByteReader r(data, size);
    if (!data || !r.has(0, kAnimHeaderBytes)) return animFail(error, "file shorter than its header");
    if (r.u32(0) != kAnimMagic) return animFail(error, "bad magic");
    if (r.u32(4) != kAnimVersion) return animFail(error, "unsupported version");
    const uint32_t channelCount = r.u32(8);
    const uint32_t jointCount = r.u32(12);
    const uint32_t jointOffset = r.u32(16);
    const uint32_t channelOffset = r.u32(20);
    const uint32_t keyOffset = r.u32(24);
    out.lengthSeconds = r.f32(28);
    if (!r.has(channelOffset, channelCount, kAnimChannelBytes)) return animFail(error, "channel table outside the file");
    if (!r.has(jointOffset, jointCount, kAnimJointBytes)) return animFail(error, "joint table outside the file");
    if (keyOffset > size) return animFail(error, "key data outside the file");

    // Trailing bytes that do not fill a whole float are dropped: 10 bytes after keyOffset give 2
    // floats.
    const uint64_t keyFloats = (size - keyOffset) / 4;
    out.keys.resize(static_cast<size_t>(keyFloats));
    for (uint64_t i = 0; i < keyFloats; ++i) out.keys[i] = r.f32(keyOffset + size_t(i) * 4);

    out.channels.resize(channelCount);
    for (uint32_t c = 0; c < channelCount; ++c) {
        const size_t base = channelOffset + size_t(c) * kAnimChannelBytes;
        wsAnimChannel& ch = out.channels[c];
        if (!r.name(base, 64, ch.name)) return animFail(error, "unterminated channel name");
        ch.mask = r.u32(base + 64);
        for (int k = 0; k < kAnimTrackCount; ++k) {
            wsAnimTrack& t = ch.tracks[size_t(k)];
            t.start = r.u32(base + 68 + size_t(k) * 4);
            t.keyCount = r.u32(base + 132 + size_t(k) * 4);
            const uint8_t interp = r.u8(base + 196 + size_t(k));
            // Any code other than linear, Bezier or step becomes none, so a track only ever holds
            // one of the four enum values.
            t.interpolation = (interp == kInterpLinear || interp == kInterpBezier || interp == kInterpStep)
                                  ? interp : uint8_t(kInterpNone);
            if (!(ch.mask & (1u << k))) t.keyCount = 0;  // only tracks the mask names have keys
            if (t.keyCount == 0) continue;
            const uint64_t n = t.keyCount;
            const uint64_t v = wsAnimValuesPerKey(k);
            // These are the floats the track occupies: n times, n times the values per key, and
            // four tangent floats per Bezier key. For example, 10 Bezier keys of track 7 (3 values
            // per key) need 10 + 30 + 40 = 80.
            const uint64_t need = n + n * v + (t.interpolation == kInterpBezier ? 4 * n : 0);
            // The range is written as a subtraction after testing start, so the sum start + need
            // can never wrap.
            if (t.start > keyFloats || need > keyFloats - t.start) return animFail(error, "track keys outside the key data");
            const float* times = out.keys.data() + t.start;
            // Equal neighbouring times pass. A NaN time fails, because the negated comparison is
            // true for it.
            for (uint64_t i = 1; i < n; ++i)
                if (!(times[i] >= times[i - 1])) return animFail(error, "key times not ascending");
        }
    }

    out.joints.resize(jointCount);
    for (uint32_t j = 0; j < jointCount; ++j) {
        const size_t base = jointOffset + size_t(j) * kAnimJointBytes;
        wsAnimJoint& jt = out.joints[j];
        if (!r.name(base, 64, jt.name)) return animFail(error, "unterminated joint name");
        for (int i = 0; i < 3; ++i) {
            jt.restTranslation[i] = r.f32(base + 68 + size_t(i) * 4);
            jt.preRotation[i] = r.f32(base + 80 + size_t(i) * 4);
            jt.restRotation[i] = r.f32(base + 92 + size_t(i) * 4);
            jt.postRotation[i] = r.f32(base + 104 + size_t(i) * 4);
            jt.restScale[i] = r.f32(base + 116 + size_t(i) * 4);
        }
        jt.flags = r.u32(base + 128);
        for (int i = 0; i < 9; ++i) jt.order[i] = r.u8(base + 132 + size_t(i));
    }
    return true;
}
