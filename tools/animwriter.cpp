/*
 * Writes an animation file as a 32-byte header, fixed-size channel records, fixed-size joint
 * records, then one float array of key data. The header's section offsets are computed from the
 * record counts before anything is written. Each channel appends its tracks' floats to the key
 * array while its record is written, and the record keeps where each track starts.
 */
#include "tools/animwriter.h"

#include "tools/bytewriter.h"

std::vector<uint8_t> writeAnimFile(const animWriterFile& file) {
    byteWriter w;
    const uint32_t channelOffset = 32;
    // Fixed record sizes let the offsets come from the counts alone; with 2 channels and 1 joint,
    // joints start at 32 + 2 * 212 = 456 and keys at 456 + 148 = 604.
    const uint32_t jointOffset = channelOffset + uint32_t(file.channels.size()) * 212;
    const uint32_t keyOffset = jointOffset + uint32_t(file.joints.size()) * 148;
    w.u32(file.magic);
    w.u32(file.version);
    w.u32(uint32_t(file.channels.size()));
    w.u32(uint32_t(file.joints.size()));
    w.u32(jointOffset);
    w.u32(channelOffset);
    w.u32(keyOffset);
    w.f32(file.lengthSeconds);

    std::vector<float> keys;
    for (const animWriterChannel& ch : file.channels) {
        w.name(ch.name, 64);
        // Bit k of mask marks track k as present; starts count floats from the start of the key
        // data, not bytes, and an empty track keeps start and count 0.
        uint32_t mask = 0, starts[16] = {}, counts[16] = {};
        for (int k = 0; k < 16; ++k) {
            const animWriterTrack& t = ch.tracks[size_t(k)];
            if (t.times.empty()) continue;
            mask |= 1u << k;
            // The count is the key count, but the track appends times, values, in-tangents and
            // out-tangents in that order, so the next track's start lies past all four arrays.
            starts[k] = uint32_t(keys.size());
            counts[k] = uint32_t(t.times.size());
            keys.insert(keys.end(), t.times.begin(), t.times.end());
            keys.insert(keys.end(), t.values.begin(), t.values.end());
            keys.insert(keys.end(), t.inTangents.begin(), t.inTangents.end());
            keys.insert(keys.end(), t.outTangents.begin(), t.outTangents.end());
        }
        w.u32(mask);
        for (uint32_t s : starts) w.u32(s);
        for (uint32_t c : counts) w.u32(c);
        for (int k = 0; k < 16; ++k) w.u8(ch.tracks[size_t(k)].interpolation);
    }
    for (const animWriterJoint& j : file.joints) {
        w.name(j.name, 64);
        w.u32(0);
        for (float f : j.restTranslation) w.f32(f);
        for (float f : j.preRotation) w.f32(f);
        for (float f : j.restRotation) w.f32(f);
        for (float f : j.postRotation) w.f32(f);
        for (float f : j.restScale) w.f32(f);
        w.u32(j.flags);
        for (uint8_t o : j.order) w.u8(o);
        w.zeros(7);
    }
    for (float f : keys) w.f32(f);
    return w.bytes;
}
