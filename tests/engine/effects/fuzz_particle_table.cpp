// Particle tables built from the bytes: known and made-up keys with values of
// every type a script can hold, read by an emitter that then runs 120 updates.
// No hang, positions stay finite and the alive count within the pool.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "tests/support/memoryfiles.h"

namespace {

// Reads bytes in order; once they run out each byte is 0, so number() then gives 0.0f.
struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float number()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | byte();
        // Four bytes, first one highest, become the raw bits of a float, so NaN, infinities and
        // denormals all turn up: 0x3F 0x80 0x00 0x00 gives 1.0f.
        return std::bit_cast<float>(w);
    }
};

std::string numberText(float v)
{
    // Lua has no literal for these, so they are written as divisions the script evaluates.
    if (std::isnan(v))
        return "0/0";
    if (std::isinf(v))
        return v > 0 ? "1/0" : "-1/0";
    char buf[64];
    // Nine significant digits are enough for a float to read back unchanged.
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// A Lua string literal with every byte escaped as \ddd.
std::string quoted(const std::string& s)
{
    // Escaping every byte keeps quotes, backslashes, line breaks and zero bytes from ending the
    // literal: "A" becomes "\065".
    std::string out = "\"";
    for (unsigned char c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03u", unsigned(c));
        out += buf;
    }
    return out + "\"";
}

std::string value(reader& r)
{
    // Seven kinds of value: a raw float, a small integer, several numbers in a string, random
    // bytes in a string, a boolean, a nested table and a large whole number.
    switch (r.byte() % 7) {
    case 0: return numberText(r.number());
    case 1: return std::to_string(int(int8_t(r.byte())));
    case 2: {  // several numbers in one text, with one of the separators
        static const char* const seps[] = {" ", ",", ", ", "\t", ",,"};
        const char* sep = seps[r.byte() % 5];
        std::string s;
        const int n = 1 + r.byte() % 4;
        for (int i = 0; i < n; ++i)
            s += (i ? sep : "") + numberText(float(int8_t(r.byte())) / 4.0f);
        return quoted(s);
    }
    case 3: {
        std::string s;
        const int n = r.byte() % 24;
        for (int i = 0; i < n; ++i)
            s += char(r.byte());
        return quoted(s);
    }
    case 4: return (r.byte() & 1) ? "true" : "false";
    case 5: return "{ 1, 2, 3 }";
    // Bytes 0 to 255 give -6.4e8 to 1.91e9 in steps of 1e7.
    default: return numberText(float(int32_t(r.byte()) - 64) * 1e7f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one manager serves every run in the process; each run adds the script under the
    // same path.
    static memoryFileManager* files = new memoryFileManager();
    elScriptContext::initPool();
    elParticleEmitter::holdSeed(12345);

    reader r{data, size};
    std::string fields;
    int count = 0;
    while (r.more() && count < 64) {
        const uint8_t pick = r.byte();
        std::string key;
        // Picks below 224 name a known parameter; the rest build a made-up key of K plus 1 to 12
        // lowercase letters.
        if (pick < 224) {
            key = elParticleParamTable()[pick % elParticleParamCount()].key;
        } else {
            const int n = 1 + r.byte() % 12;
            key = "K";
            for (int i = 0; i < n; ++i)
                key += char('a' + r.byte() % 26);
        }
        // The bracket form with a quoted key lets any byte string stand as a key.
        fields += "[" + quoted(key) + "] = " + value(r) + ", ";
        ++count;
    }
    files->add("scripts/fuzz/table.luac", "Scene = { { " + fields + " } }");

    elSSP<elParticleEmitter> e(new elParticleEmitter("fuzz/table"));
    elMatrix43 m;
    // Moved off the origin so a translation is in play during the updates.
    m.row[3] = elVec3(1, 2, 3);
    e->setTransform(m);
    for (int i = 0; i < 120; ++i) {
        e->update(1.0f / 60.0f);
        if (e->aliveCount < 0 || uint32_t(e->aliveCount) > e->capacity())
            std::abort();
    }
    int32_t counted = 0;
    for (uint32_t i = 0; i < e->capacity(); ++i) {
        if (!e->isAlive(i))
            continue;
        ++counted;
        const elVec3& p = e->particles[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            std::abort();
    }
    // Walking the bits must find exactly as many live particles as the count says.
    if (counted != e->aliveCount)
        std::abort();
    e->releaseVisual();
    return 0;
}
