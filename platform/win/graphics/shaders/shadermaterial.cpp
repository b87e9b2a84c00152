/*
 * Decodes the model file's 96-byte little-endian parameter records and fills material names and
 * parameter ranges, bounding every copy to its fixed buffer.
 */
#include "platform/win/graphics/shaders/shadermaterial.h"

#include <cstring>

namespace {

// Assembles the word byte by byte, so the result is the same on any host byte order.
uint32_t readLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool wsMaterialParameter::read(const uint8_t* record, size_t size, wsMaterialParameter& out) {
    out = wsMaterialParameter();
    if (!record || size < kRecordBytes) return false;
    size_t n = 0;
    while (n < kNameBytes - 1 && record[n] != 0) ++n;
    std::memcpy(out.name, record, n);
    out.name[n] = '\0';
    // Offsets follow the record layout: name 0..43, eight 4-byte handle words 44..75, type at 76,
    // value words at 80..95.
    out.type = int32_t(readLE32(record + 76));
    for (int i = 0; i < 4; ++i) {
        const uint32_t bits = readLE32(record + 80 + 4 * i);
        // The raw bits go through memcpy into the float, keeping the stored pattern exactly.
        std::memcpy(&out.value[i], &bits, 4);
    }
    return true;
}

void wsShaderMaterial::setName(const char* text, size_t length) {
    size_t n = 0;
    if (text)
        while (n < length && n < kNameBytes - 1 && text[n] != 0) ++n;
    if (n) std::memcpy(name, text, n);
    name[n] = '\0';
}

bool wsShaderMaterial::setParameters(wsMaterialParameter* array, uint32_t available, uint32_t first, uint32_t count) {
    parameters = nullptr;
    parameterCount = 0;
    if (count == 0) return true;
    // Written as a subtraction so first + count cannot wrap: available 5, first 2, count 4 fails
    // because 4 > 3.
    if (!array || first > available || count > available - first) return false;
    parameters = array + first;
    parameterCount = count;
    return true;
}
