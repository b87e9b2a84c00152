/*
 * Turns an in-memory scene into the bytes of a binary scene file, and reads the text scene form
 * into such a scene. writeKvsc makes two passes. The first walks the entities once: it stores each
 * type name once in one text area and each key, name and text once in another, appends vector
 * floats to a value area, and packs each property into a key word and a value word. The second
 * pass joins the type area, string area, value area and records into one block, and puts eight u32
 * header fields before it. Each fault is applied at the step where its damage belongs.
 * parseKvscText builds entities line by line, with at most one entity open at a time.
 */
#include "tools/kvscwriter.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/scene/scenefile.h"
#include "tools/bytewriter.h"

// Each factory sets kind to match the one field it fills; writeKvsc reads only the field that kind
// selects.
kvscProperty kvscProperty::makeNumber(std::string key, float v)
{
    kvscProperty p;
    p.kind = kNumber;
    p.key = std::move(key);
    p.number = v;
    return p;
}

kvscProperty kvscProperty::makeText(std::string key, std::string text)
{
    kvscProperty p;
    p.kind = kText;
    p.key = std::move(key);
    p.text = std::move(text);
    return p;
}

kvscProperty kvscProperty::makeValues(std::string key, std::vector<float> values)
{
    kvscProperty p;
    p.kind = kValues;
    p.key = std::move(key);
    p.values = std::move(values);
    return p;
}

kvscProperty kvscProperty::makeWord(std::string key, uint32_t word)
{
    kvscProperty p;
    p.kind = kWord;
    p.key = std::move(key);
    p.word = word;
    return p;
}

namespace {

// Texts stored once each, in first-use order.
struct textArea {
    // The texts laid end to end, each followed by a NUL; the offsets that add returns index into
    // these bytes.
    std::vector<uint8_t> bytes;
    std::map<std::string, uint32_t> offsets;
    // Returns the offset where the text was first stored. For example, add("a") gives 0 and leaves
    // "a\0"; add("bc") then gives 2; a second add("a") gives 0 again. An empty text takes a single
    // NUL.
    uint32_t add(const std::string& s)
    {
        auto it = offsets.find(s);
        if (it != offsets.end())
            return it->second;
        const uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        offsets.emplace(s, at);
        return at;
    }
    // Zero-fills to a multiple of 4 so that the next area in the block starts aligned; offsets
    // already handed out are unchanged.
    void pad()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
};

}  // namespace

std::vector<uint8_t> writeKvsc(const kvscScene& scene, kvscFault fault)
{
    textArea types;
    textArea strings;
    byteWriter values;
    struct propOut {
        uint32_t keyWord;
        uint32_t valueWord;
    };
    struct recordOut {
        int32_t nameOffset;
        uint32_t typeOffset;
        std::vector<propOut> props;
    };
    std::vector<recordOut> records;
    // Record and property index of the first vector property. SIZE_MAX means there is none. Only
    // the valuePastBlock fault uses these.
    size_t firstValueRecord = SIZE_MAX;
    size_t firstValueProp = 0;

    for (const kvscEntity& e : scene.entities) {
        recordOut r;
        r.typeOffset = types.add(e.type);
        r.nameOffset = e.hasName ? int32_t(strings.add(e.name)) : -1;
        for (const kvscProperty& p : e.properties) {
            // The key's string offset keeps its low 30 bits; the top two bits carry kind - 1
            // (number 0, text 1, values 2, word 3). For example, key offset 8 with a text value
            // gives 0x40000008.
            const uint32_t key = strings.add(p.key) & 0x3FFFFFFFu;
            propOut o{key | (uint32_t(p.kind - 1) & 3u) << 30, 0};
            float f = 0.0f;
            switch (p.kind) {
                case kvscProperty::kNumber:
                    f = p.number;
                    // The value word holds the bit pattern of the float, not an integer.
                    std::memcpy(&o.valueWord, &f, 4);
                    break;
                case kvscProperty::kText:
                    // The text's string-area offset is stored as a float, so offset 12 is written
                    // as the bits of 12.0f.
                    f = float(strings.add(p.text));
                    std::memcpy(&o.valueWord, &f, 4);
                    break;
                case kvscProperty::kValues:
                    // r has not been pushed yet, so records.size() is this record's index.
                    if (firstValueRecord == SIZE_MAX) {
                        firstValueRecord = records.size();
                        firstValueProp = r.props.size();
                    }
                    // Byte offset in the value area before this vector's floats are appended;
                    // after a three-float vector, the next vector starts at 12.
                    f = float(values.size());
                    std::memcpy(&o.valueWord, &f, 4);
                    for (float v : p.values)
                        values.f32(v);
                    break;
                // Word values are copied as raw bits with no float conversion.
                default:
                    o.valueWord = p.word;
                    break;
            }
            r.props.push_back(o);
        }
        records.push_back(std::move(r));
    }
    types.pad();
    strings.pad();
    // Every multi-word value may be read as four floats.
    values.zeros(kSceneMaxValueBytes);
    values.padTo(4);

    byteWriter block;
    // The type area sits at block offset 0, so the type offsets recorded above are already block
    // offsets. The string area follows at the padded size of the type area.
    block.bytes = types.bytes;
    const uint32_t stringAreaOffset = uint32_t(block.size());
    // Applied after every offset is known, so the offsets stay as computed but no text in the area
    // ends with a NUL; the padding zeros are overwritten too.
    if (fault == kvscFault::textWithoutNul)
        for (uint8_t& b : strings.bytes)
            if (b == 0)
                b = 'x';
    block.bytes.insert(block.bytes.end(), strings.bytes.begin(), strings.bytes.end());
    block.bytes.insert(block.bytes.end(), values.bytes.begin(), values.bytes.end());
    // Each entity has one record, in order, so records[i] and scene.entities[i] describe the same
    // entity.
    for (size_t i = 0; i < records.size(); ++i) {
        const recordOut& r = records[i];
        const kvscEntity& e = scene.entities[i];
        int32_t nameOffset = r.nameOffset;
        uint32_t typeOffset = r.typeOffset;
        uint32_t count = uint32_t(r.props.size());
        // The first-record faults have no effect on a scene without entities.
        if (i == 0 && fault == kvscFault::nameOffsetPastArea)
            nameOffset = int32_t(strings.bytes.size() + 100);
        if (i == 0 && fault == kvscFault::typeNameInStringArea)
            typeOffset = stringAreaOffset;
        if (i == 0 && fault == kvscFault::hugePropertyCount)
            count = 0x40000000u;
        // The last record claims one property pair more than is written, so reading it runs past
        // dataSize.
        if (i + 1 == records.size() && fault == kvscFault::recordPastBlock)
            ++count;
        // A missing name's -1 goes out as 0xFFFFFFFF. The record is the name offset, the type
        // offset, the translation (row 3), the three axis rows, the property count, and then the
        // key and value word pairs.
        block.u32(uint32_t(nameOffset));
        block.u32(typeOffset);
        block.f32(e.transform.row[3].x);
        block.f32(e.transform.row[3].y);
        block.f32(e.transform.row[3].z);
        for (int row = 0; row < 3; ++row) {
            block.f32(e.transform.row[row].x);
            block.f32(e.transform.row[row].y);
            block.f32(e.transform.row[row].z);
        }
        block.u32(count);
        for (size_t j = 0; j < r.props.size(); ++j) {
            uint32_t valueWord = r.props[j].valueWord;
            if (fault == kvscFault::valuePastBlock && i == firstValueRecord && j == firstValueProp)
                valueWord = 0;  // patched below once the block size is known
            block.u32(r.props[j].keyWord);
            block.u32(valueWord);
        }
    }
    // dataSize covers only the block; the header is not counted.
    const uint32_t dataSize = uint32_t(block.size());
    if (fault == kvscFault::valuePastBlock && firstValueRecord != SIZE_MAX) {
        // Finds the byte position of the first vector property's value word. Records start after
        // the three areas. Each earlier record adds its fixed part and its pairs, and the final +
        // 4 skips that pair's key word. This holds only while kSceneRecordSize and
        // kScenePropertySize match what the loop above writes.
        size_t at = stringAreaOffset + strings.bytes.size() + values.bytes.size();
        for (size_t i = 0; i < firstValueRecord; ++i)
            at += kSceneRecordSize + kScenePropertySize * records[i].props.size();
        at += kSceneRecordSize + kScenePropertySize * firstValueProp + 4;
        // The value offset becomes the distance from the start of the value area to the block end.
        // For example, with a string area offset of 16, 32 string bytes and dataSize 300, it is
        // 252, and 48 + 252 = 300.
        block.putF32(at, float(dataSize - stringAreaOffset - strings.bytes.size()));
    }

    byteWriter out;
    // XOR with 0xFF changes the low eight bits of the magic.
    out.u32(fault == kvscFault::badMagic ? kSceneFileMagic ^ 0xFFu : kSceneFileMagic);
    out.u32(fault == kvscFault::badVersion ? 2u : kSceneFileVersion);
    // With areasPastBlock, the string area offset field becomes dataSize + 8.
    out.u32(fault == kvscFault::areasPastBlock ? dataSize + 8 : stringAreaOffset);
    out.u32(uint32_t(strings.bytes.size()));
    out.u32(uint32_t(values.bytes.size()));
    out.u32(0);
    out.u32(fault == kvscFault::dataSizeBeyondFile ? dataSize + 4 : dataSize);
    out.u32(fault == kvscFault::hugeEntityCount ? 0x7FFFFFFFu : uint32_t(records.size()));
    out.bytes.insert(out.bytes.end(), block.bytes.begin(), block.bytes.end());
    // Keeps 20 bytes, fewer than the eight four-byte header fields written above.
    if (fault == kvscFault::truncatedHeader)
        out.bytes.resize(20);
    // Leaves the file one byte short of header plus dataSize.
    if (fault == kvscFault::shortFile && !out.bytes.empty())
        out.bytes.pop_back();
    return out.bytes;
}

// Depends on the enumerators from badMagic to valuePastBlock being contiguous and last in the
// enum; none is left out.
std::vector<kvscFault> allKvscFaults()
{
    std::vector<kvscFault> all;
    for (int f = int(kvscFault::badMagic); f <= int(kvscFault::valuePastBlock); ++f)
        all.push_back(kvscFault(f));
    return all;
}

// The names are the enumerator spellings, and the command-line tool matches fault names against
// them; a value outside the enum gives "?".
const char* kvscFaultName(kvscFault fault)
{
    switch (fault) {
        case kvscFault::none: return "none";
        case kvscFault::badMagic: return "badMagic";
        case kvscFault::badVersion: return "badVersion";
        case kvscFault::truncatedHeader: return "truncatedHeader";
        case kvscFault::shortFile: return "shortFile";
        case kvscFault::dataSizeBeyondFile: return "dataSizeBeyondFile";
        case kvscFault::areasPastBlock: return "areasPastBlock";
        case kvscFault::nameOffsetPastArea: return "nameOffsetPastArea";
        case kvscFault::typeNameInStringArea: return "typeNameInStringArea";
        case kvscFault::textWithoutNul: return "textWithoutNul";
        case kvscFault::hugeEntityCount: return "hugeEntityCount";
        case kvscFault::hugePropertyCount: return "hugePropertyCount";
        case kvscFault::recordPastBlock: return "recordPastBlock";
        case kvscFault::valuePastBlock: return "valuePastBlock";
    }
    return "?";
}

namespace {

// Always returns false so that the parser can return its result directly; error may be null.
bool lineError(std::string* error, int line, const std::string& why)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Stops at the first value that fails to read; tokens after count are left unread.
bool readFloats(std::istringstream& in, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    return true;
}

}  // namespace

bool parseKvscText(const std::string& text, kvscScene& out, std::string* error)
{
    // out is cleared first, so a failed parse leaves whatever entities were built before the bad
    // line.
    out = kvscScene();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool open = false;
    while (std::getline(lines, line)) {
        ++number;
        // Dropping the CR lets files with CRLF line endings parse the same as LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream in(line);
        std::string word;
        // Blank lines are skipped, and so are lines whose first word starts with '#'; a '#' later
        // in a text line stays part of the text.
        if (!(in >> word) || word[0] == '#')
            continue;
        if (word == "entity") {
            if (open)
                return lineError(error, number, "entity inside an entity (missing end)");
            kvscEntity e;
            if (!(in >> e.type))
                return lineError(error, number, "entity without a type");
            // hasName is true only when a second word follows the type; any further words are
            // ignored.
            e.hasName = bool(in >> e.name);
            out.entities.push_back(std::move(e));
            open = true;
            continue;
        }
        if (!open)
            return lineError(error, number, "'" + word + "' outside an entity");
        // open implies at least one entity was pushed, so back() is valid.
        kvscEntity& e = out.entities.back();
        if (word == "end") {
            open = false;
        } else if (word == "position") {
            float v[3];
            if (!readFloats(in, v, 3))
                return lineError(error, number, "position needs three numbers");
            e.transform.row[3] = elVec3(v[0], v[1], v[2]);
        } else if (word == "rows") {
            float v[9];
            if (!readFloats(in, v, 9))
                return lineError(error, number, "rows needs nine numbers");
            for (int r = 0; r < 3; ++r)
                e.transform.row[r] = elVec3(v[3 * r], v[3 * r + 1], v[3 * r + 2]);
        } else if (word == "yaw") {
            float degrees;
            if (!readFloats(in, &degrees, 1))
                return lineError(error, number, "yaw needs a number");
            // The translation is saved and put back around setRotationY, so a yaw line after
            // position keeps the position; 90 degrees becomes about 1.5708 radians.
            const elVec3 t = e.transform.row[3];
            e.transform.setRotationY(degrees * 3.14159265f / 180.0f);
            e.transform.row[3] = t;
        } else if (word == "number" || word == "text" || word == "vector" || word == "word") {
            std::string key;
            if (!(in >> key))
                return lineError(error, number, word + " without a key");
            if (word == "number") {
                float v;
                if (!readFloats(in, &v, 1))
                    return lineError(error, number, "number needs a value");
                e.properties.push_back(kvscProperty::makeNumber(key, v));
            } else if (word == "text") {
                std::string rest;
                // The text is the rest of the line after leading whitespace; "text k" alone gives
                // an empty text.
                std::getline(in >> std::ws, rest);
                e.properties.push_back(kvscProperty::makeText(key, rest));
            } else if (word == "vector") {
                std::vector<float> v;
                float f;
                // Reading stops at the first token that is not a number.
                while (in >> f)
                    v.push_back(f);
                if (v.empty() || v.size() > 4)
                    return lineError(error, number, "vector needs one to four numbers");
                e.properties.push_back(kvscProperty::makeValues(key, v));
            } else {
                std::string w;
                if (!(in >> w))
                    return lineError(error, number, "word needs a value");
                char* end = nullptr;
                // Base 0 accepts decimal, 0x hex and leading-0 octal, so "0x10" gives 16 and "010"
                // gives 8. The word must be consumed completely and fit in 32 bits.
                const unsigned long long v = std::strtoull(w.c_str(), &end, 0);
                if (*end != 0 || v > 0xFFFFFFFFull)
                    return lineError(error, number, "word is not a 32-bit unsigned number");
                e.properties.push_back(kvscProperty::makeWord(key, uint32_t(v)));
            }
        } else {
            return lineError(error, number, "unknown keyword '" + word + "'");
        }
    }
    // number is the last line read, so the error points at the end of the input.
    if (open)
        return lineError(error, number, "entity without end");
    return true;
}
