/*
 * Parses a visibility-set file and tests points against a cell's six planes. The file holds a
 * 12-byte header, a table of name offsets, one fixed-size cell per record, and a trailing name
 * block that every name offset points into.
 */
#include "platform/win/visual/files/pvsfile.h"

#include <cstring>

#include "platform/win/visual/files/visualfile.h"

namespace {
bool pvsFail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}
}  // namespace

// A point exactly on an even plane counts as outside, and one exactly on an odd plane counts as
// inside. A NaN distance fails both tests, so the point counts as outside.
bool wsPvsCell::contains(const elVec3& p) const {
    for (int i = 0; i < 6; ++i) {
        const float d = planes[i][0] * p.x + planes[i][1] * p.y + planes[i][2] * p.z + planes[i][3];
        if ((i % 2 == 0) ? !(d < 0) : !(d >= 0)) return false;
    }
    return true;
}

bool wsReadPvsFile(const uint8_t* data, size_t size, wsPvsFileData& out, std::string* error) {
    out = wsPvsFileData();
    const wsByteReader r(data, size);
    if (!data || !r.has(0, kPvsHeaderBytes)) return pvsFail(error, "file shorter than its header");
    if (r.u16(0) != kPvsMagic) return pvsFail(error, "bad first field");
    out.secondFlag = r.u16(2) != 0;
    const uint32_t n = r.u16(4), c = r.u16(6);
    const uint32_t secondNameOffset = r.u32(8);
    const uint64_t cellsAt = kPvsHeaderBytes + uint64_t(n) * 4;
    // The cell size grows with the object count to hold the two byte arrays. For example, 10
    // objects give (20 + 155) & ~3 = 172 bytes, with both arrays at bytes 152 to 171.
    const uint32_t cellBytes = wsPvsCellBytes(n);
    if (!r.has(kPvsHeaderBytes, n, 4) || !r.has(cellsAt, c, cellBytes)) return pvsFail(error, "cells outside the file");
    const size_t namesAt = size_t(cellsAt + uint64_t(c) * cellBytes);
    // The name block is everything after the last cell. nameAt accepts a name only when both its
    // offset and its zero terminator lie inside that block.
    const size_t nameBytes = size - namesAt;
    auto nameAt = [&](uint32_t offset, std::string& s) {
        if (offset >= nameBytes) return false;
        const uint8_t* p = data + namesAt + offset;
        const void* end = std::memchr(p, 0, nameBytes - offset);
        if (!end) return false;
        s.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(end) - p);
        return true;
    };
    if (!nameAt(secondNameOffset, out.secondName)) return pvsFail(error, "second name outside the name block");
    out.objectNames.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!nameAt(r.u32(kPvsHeaderBytes + size_t(i) * 4), out.objectNames[i]))
            return pvsFail(error, "object name outside the name block");
    out.cells.resize(c);
    for (uint32_t i = 0; i < c; ++i) {
        const size_t b = size_t(cellsAt) + size_t(i) * cellBytes;
        wsPvsCell& cell = out.cells[i];
        cell.centre = elVec3(r.f32(b + 36), r.f32(b + 40), r.f32(b + 44));
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 4; ++k) cell.planes[p][k] = r.f32(b + 48 + size_t(p) * 16 + size_t(k) * 4);
        cell.visible.assign(data + b + 152, data + b + 152 + n);
        cell.second.assign(data + b + 152 + n, data + b + 152 + 2 * size_t(n));
    }
    return true;
}
