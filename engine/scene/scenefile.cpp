#include "engine/scene/scenefile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"

namespace {

// Little-endian, at any alignment: one load on a little-endian machine.
uint32_t u32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

float f32At(const uint8_t* p)
{
    const uint32_t bits = u32At(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// The place of the last NUL in [start, end) of the block; the area's texts
// are checked against it instead of each being searched for its end.
struct textArea {
    uint64_t end = 0;
    uint64_t lastNul = 0;
    bool hasNul = false;

    textArea(const uint8_t* block, uint64_t start, uint64_t areaEnd) : end(areaEnd)
    {
        for (uint64_t i = areaEnd; i > start; --i)
            if (block[i - 1] == 0) {
                lastNul = i - 1;
                hasNul = true;
                break;
            }
    }
    // Whether a text starting at `begin` (at or past the area's start) ends,
    // with its NUL, before the area's end: a NUL lies in [begin, end) exactly
    // when the area's last NUL is at or past `begin`.
    bool textEndsInside(uint64_t begin) const { return begin < end && hasNul && lastNul >= begin; }
};

// An offset stored as a float: +0.5 then truncation; false when the result is
// not a finite offset below `limit`.
bool floatOffset(float stored, uint64_t limit, uint64_t& offset)
{
    const double rounded = double(stored) + 0.5;
    if (!(rounded >= 0.0) || !(rounded < double(limit)))
        return false;
    offset = uint64_t(rounded);
    return offset < limit;
}

// The areas of a checked header, as offsets in the data block.
struct areas {
    uint64_t size, stringBase, valueBase, recordBase;
    explicit areas(const elSceneFileHeader& h)
        : size(h.dataSize), stringBase(h.stringAreaOffset), valueBase(stringBase + h.stringAreaSize),
          recordBase(valueBase + h.areaSizeA + h.areaSizeB)
    {
    }
};

// The two text areas of a block whose areas fit in it: type names before the
// string area, then the strings (names, keys, text values).
struct textAreas {
    textArea types, strings;
    textAreas(const uint8_t* data, const areas& a) : types(data, 0, a.stringBase), strings(data, a.stringBase, a.valueBase)
    {
    }
};

// One {keyWord, valueWord} of a record: its kind, key and value pointer, or the
// reason it lies outside its area. Without `check` the property is known to have
// passed the checks before (its block was accepted) and only its pointers are made.
template <bool check>
const char* readProperty(const elSceneFileHeader& header, const areas& a, const textAreas* texts, const uint8_t* data,
                         const uint8_t* prop, elScenePropertyEntry& p)
{
    const uint32_t keyWord = u32At(prop);
    const uint64_t keyOffset = a.stringBase + (keyWord & 0x3FFFFFFFu);
    if (check && !texts->strings.textEndsInside(keyOffset))
        return "scene property key outside the string area or without its end";
    p.kind = int32_t(keyWord >> 30) + 1;
    p.key = reinterpret_cast<const char*>(data + keyOffset);
    uint64_t offset = 0;
    switch (p.kind) {
        case 2:
            if (!check) {
                // Checked when the block was accepted: the rounding alone.
                p.value = data + a.stringBase + uint64_t(double(f32At(prop + 4)) + 0.5);
                break;
            }
            if (!floatOffset(f32At(prop + 4), header.stringAreaSize, offset) ||
                !texts->strings.textEndsInside(a.stringBase + offset))
                return "scene text value outside the string area or without its end";
            p.value = data + a.stringBase + offset;
            break;
        case 3:
            if (!check) {
                p.value = data + a.valueBase + uint64_t(double(f32At(prop + 4)) + 0.5);
                break;
            }
            if (!floatOffset(f32At(prop + 4), a.recordBase - a.valueBase, offset) ||
                a.valueBase + offset + 4 > a.recordBase || a.valueBase + offset + kSceneMaxValueBytes > a.size)
                return "scene multi-word value outside the value area";
            p.value = data + a.valueBase + offset;
            break;
        default:
            p.value = prop + 4;
            break;
    }
    return nullptr;
}

}  // namespace

void elSceneFileContents::propertiesOf(size_t index, elScenePropertyList& list) const
{
    const elSceneFileEntity& e = entities[index];
    // The block was accepted as a whole, so every property passed its checks.
    const areas a(header);
    const uint8_t* data = block.data();
    const uint8_t* prop = data + e.firstProperty;
    elScenePropertyEntry* entries = list.fill(e.propertyCount);
    for (uint32_t i = 0; i < e.propertyCount; ++i, prop += kScenePropertySize)
        readProperty<false>(header, a, nullptr, data, prop, entries[i]);
}

elSceneFileHeader decodeSceneHeader(const uint8_t* bytes)
{
    elSceneFileHeader h;
    h.magic = u32At(bytes);
    h.version = u32At(bytes + 4);
    h.stringAreaOffset = u32At(bytes + 8);
    h.stringAreaSize = u32At(bytes + 12);
    h.areaSizeA = u32At(bytes + 16);
    h.areaSizeB = u32At(bytes + 20);
    h.dataSize = u32At(bytes + 24);
    h.entityCount = u32At(bytes + 28);
    return h;
}

bool checkSceneHeader(const elSceneFileHeader& header, uint64_t available, std::string* error)
{
    if (header.magic != kSceneFileMagic)
        return fail(error, "not a scene file (wrong magic)");
    if (header.version != kSceneFileVersion)
        return fail(error, "unsupported scene file version");
    if (header.dataSize > kSceneMaxDataSize)
        return fail(error, "scene data block too large");
    if (header.dataSize > available)
        return fail(error, "scene data block runs past the end of the file");
    return true;
}

bool decodeSceneBlock(const elSceneFileHeader& header, elSceneBlock block, elSceneFileContents& out,
                      std::string* error)
{
    out = elSceneFileContents();
    if (block.size() != header.dataSize)
        return fail(error, "scene data block has the wrong size");

    const areas a(header);
    const uint64_t size = a.size;
    const uint64_t stringBase = a.stringBase;
    const uint64_t recordBase = a.recordBase;
    if (recordBase > size)
        return fail(error, "scene areas do not fit in the data block");
    if (header.entityCount > (size - recordBase) / kSceneRecordSize)
        return fail(error, "scene entity count larger than the data block allows");

    const uint8_t* data = block.data();
    const textAreas texts(data, a);
    std::vector<elSceneFileEntity> entities;
    entities.reserve(header.entityCount);

    uint64_t cursor = recordBase;
    for (uint32_t n = 0; n < header.entityCount; ++n) {
        if (size - cursor < kSceneRecordSize)
            return fail(error, "scene record runs past the data block");
        const uint8_t* rec = data + cursor;
        const int32_t nameOffset = int32_t(u32At(rec));
        const int32_t typeOffset = int32_t(u32At(rec + 4));
        const uint32_t propertyCount = u32At(rec + 56);
        if (propertyCount > (size - cursor - kSceneRecordSize) / kScenePropertySize)
            return fail(error, "scene property count larger than the data block allows");

        const char* name = "";
        if (nameOffset >= 0) {
            if (!texts.strings.textEndsInside(stringBase + uint64_t(nameOffset)))
                return fail(error, "scene entity name outside the string area or without its end");
            name = reinterpret_cast<const char*>(data + stringBase + uint64_t(nameOffset));
        }
        if (typeOffset < 0 || !texts.types.textEndsInside(uint64_t(typeOffset)))
            return fail(error, "scene type name outside the type-name area or without its end");

        float f[12];
        for (int i = 0; i < 12; ++i)
            f[i] = f32At(rec + 8 + 4 * i);
        elScenePropertyEntry p;
        for (uint32_t i = 0; i < propertyCount; ++i) {
            const uint8_t* prop = rec + kSceneRecordSize + kScenePropertySize * i;
            if (const char* why = readProperty<true>(header, a, &texts, data, prop, p))
                return fail(error, why);
        }
        entities.push_back(elSceneFileEntity{
            reinterpret_cast<const char*>(data + typeOffset), name,
            elMatrix43(elVec3(f[3], f[4], f[5]), elVec3(f[6], f[7], f[8]), elVec3(f[9], f[10], f[11]),
                       elVec3(f[0], f[1], f[2])),
            uint32_t(cursor + kSceneRecordSize), propertyCount});
        cursor += kSceneRecordSize + uint64_t(kScenePropertySize) * propertyCount;
    }

    out.header = header;
    out.block = std::move(block);
    out.entities = std::move(entities);
    return true;
}

bool parseSceneFile(const uint8_t* data, size_t size, elSceneFileContents& out, std::string* error)
{
    out = elSceneFileContents();
    if (size < kSceneHeaderSize)
        return fail(error, "scene file shorter than its header");
    const elSceneFileHeader header = decodeSceneHeader(data);
    if (!checkSceneHeader(header, size - kSceneHeaderSize, error))
        return false;
    elSceneBlock block(data + kSceneHeaderSize, data + kSceneHeaderSize + header.dataSize);
    return decodeSceneBlock(header, std::move(block), out, error);
}

bool readSceneFile(const char* path, elSceneFileContents& out, std::string* error)
{
    out = elSceneFileContents();
    elFileManager* files = elSingleton<elFileManager>::instance();
    if (!files)
        return fail(error, "no file manager");
    elSSP<elFile> file = files->open(path, 1);
    if (!file || !file->isOpen())
        return fail(error, "scene file missing");

    // A read fails (-1) at the end of a file, and also where the file's bytes
    // cannot be had: a packed member that fails its check value or its inflate.
    uint8_t head[kSceneHeaderSize] = {};
    const int32_t gotHead = file->read(head, kSceneHeaderSize);
    if (gotHead != int32_t(kSceneHeaderSize)) {
        const bool unreadable = gotHead < 0 && file->size() != 0xFFFFFFFFu && file->size() >= kSceneHeaderSize;
        file->close();
        return fail(error, unreadable ? "scene file could not be read" : "scene file shorter than its header");
    }
    const elSceneFileHeader header = decodeSceneHeader(head);
    const uint32_t fileSize = file->size();
    const uint64_t available = fileSize >= kSceneHeaderSize ? uint64_t(fileSize) - kSceneHeaderSize : 0;
    if (!checkSceneHeader(header, available, error)) {
        file->close();
        return false;
    }
    elSceneBlock block(header.dataSize);
    if (header.dataSize != 0) {
        const int32_t got = file->read(block.data(), header.dataSize);
        if (got < 0 || uint32_t(got) != header.dataSize) {
            file->close();
            // The header check has made sure that the block fits in the file.
            return fail(error, got < 0 ? "scene file could not be read" : "scene file shorter than its header says");
        }
    }
    file->close();
    return decodeSceneBlock(header, std::move(block), out, error);
}
