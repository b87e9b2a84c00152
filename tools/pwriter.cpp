/*
 * Serializes a pWriterFile: a header with magic, flag, object and cell counts and name offsets,
 * then one fixed-size record per cell, then a table of NUL-terminated names. Offsets count from
 * the start of that table, so the header can hold them before the table's position is known.
 */
#include "tools/pwriter.h"

#include "tools/bytewriter.h"

std::vector<uint8_t> writePFile(const pWriterFile& f) {
    byteWriter names;
    auto addName = [&](const std::string& s) {
        const uint32_t at = uint32_t(names.size());
        names.bytes.insert(names.bytes.end(), s.begin(), s.end());
        names.u8(0);
        return at;
    };
    const uint32_t second = addName(f.secondName);
    std::vector<uint32_t> objectAt;
    for (const std::string& o : f.objects) objectAt.push_back(addName(o));
    const uint32_t n = uint32_t(f.objects.size());
    // Rounds 152 fixed bytes plus 2 bytes per object up to a multiple of four: n = 3 gives (6 +
    // 155) & ~3 = 160, two bytes of padding.
    const size_t cellBytes = (2 * n + 155) & ~3u;
    byteWriter w;
    w.u16(f.magic);
    w.u16(f.flag);
    w.u16(uint16_t(n));
    w.u16(uint16_t(f.cells.size()));
    w.u32(second);
    for (uint32_t at : objectAt) w.u32(at);
    for (const pWriterCell& c : f.cells) {
        const size_t start = w.size();
        w.zeros(36);
        for (float v : c.centre) w.f32(v);
        for (int axis = 0; axis < 3; ++axis) {
            float plane[4] = {0, 0, 0, 0};
            plane[axis] = 1;
            plane[3] = -c.max[axis];  // x - max < 0 inside
            for (float v : plane) w.f32(v);
            plane[3] = -c.min[axis];  // x - min >= 0 inside
            for (float v : plane) w.f32(v);
        }
        w.u32(0);
        w.u32(0);
        for (uint32_t i = 0; i < n; ++i) w.u8(i < c.visible.size() ? c.visible[i] : 0);
        w.zeros(n);
        while (w.size() < start + cellBytes) w.u8(0);
    }
    w.bytes.insert(w.bytes.end(), names.bytes.begin(), names.bytes.end());
    return w.bytes;
}
