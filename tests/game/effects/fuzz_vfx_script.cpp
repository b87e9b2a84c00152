// Effect scripts built from the bytes: entries of every link type with
// transforms, emit values, model names and emitter parameters, loaded, placed,
// switched on and off with fades, updated and destroyed. Positions and model
// transforms stay finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visual3d.h"
#include "game/effects/vfxinstance.h"
#include "tests/support/memoryfiles.h"

namespace {

// Reads the fuzzer bytes in order; once they run out, byte() returns 0, so every builder below can
// keep reading past the end.
struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

// Every byte is written as a three-digit decimal escape, so any byte, quotes and backslashes
// included, stays inside the string literal; "a" becomes "\097".
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03u", unsigned(c));
        out += buf;
    }
    return out + "\"";
}

// The length byte modulo most gives 0 to most − 1 characters.
std::string text(reader& r, int most)
{
    std::string s;
    const int n = r.byte() % most;
    for (int i = 0; i < n; ++i)
        s += char(r.byte());
    return s;
}

// A number list: small numbers with one of the separators, or raw bytes.
std::string numbers(reader& r)
{
    static const char* const seps[] = {" ", ",", ", ", "\t", " ,"};
    static const char* const odd[] = {"nan", "1e39", "-inf", "0x10", "", "--1"};
    // One list in five is raw text of up to 31 bytes.
    if (r.byte() % 5 == 0)
        return text(r, 32);
    const char* sep = seps[r.byte() % 5];
    std::string s;
    const int n = r.byte() % 8;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = r.byte();
        s += i ? sep : "";
        // Bytes below 24 pick one of the odd tokens; any other byte is read as a signed byte and
        // tripled, giving values from −384 to 381.
        s += b < 24 ? odd[b % 6] : std::to_string(int(int8_t(b)) * 3);
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Created once and kept for every run, so each run's add lands in the same manager.
    static memoryFileManager* files = new memoryFileManager();
    // The frame-time hook is set by static initialisation on the first run only; keep holds the
    // result only so that the assignment happens once.
    static float (*const keep)() = (elParticleEmitter::frameTime = [] { return 1.0f / 30.0f; });
    (void)keep;
    // Each run starts a fresh script pool with a held seed of 99, which is released at the end.
    elScriptContext::initPool();
    elParticleEmitter::holdSeed(99u);

    static const char* const names[] = {"a", "b", "A", "", "c"};
    static const char* const types[] = {"PARTICLE", "MODEL", "particle", "LIGHT", ""};
    static const char* const params[] = {"Emit_Rate", "Max_Particles", "Emitter_Life", "Particle_Life", "Speed",
                                         "Emit_Shape", "Acceleration"};
    reader r{data, size};
    std::string scene;
    // At most eight entries, and none once the bytes are used up.
    for (int entry = 0; r.more() && entry < 8; ++entry) {
        scene += "{ Name = " + quoted(names[r.byte() % 5]) + ", Link_Type = " + quoted(types[r.byte() % 5]);
        if (r.byte() & 1)
            scene += ", Transform = " + quoted(numbers(r));
        switch (r.byte() % 3) {
        case 0: scene += ", Emit = " + std::to_string(int(int8_t(r.byte()))); break;
        case 1: scene += ", Emit = " + quoted(numbers(r)); break;
        default: break;
        }
        if (r.byte() & 1)
            scene += ", Model_File = " + quoted(text(r, 20));
        const int n = r.byte() % 4;
        for (int i = 0; i < n; ++i)
            scene += std::string(", ") + params[r.byte() % 7] + " = " +
                     (r.byte() & 1 ? quoted(numbers(r)) : std::to_string(int(int8_t(r.byte()))));
        scene += " }, ";
    }
    // The high bit of the first byte picks between the two script names.
    const bool smoke = size > 0 && (data[0] & 0x80);
    const char* name = smoke ? "scripts/vfx/fuzz_smoke" : "scripts/vfx/fuzz";
    files->add(std::string(name) + ".luac", "Scene = { " + scene + " }");

    auto* instance = new gaVFXInstance();
    instance->load(elResource(name));
    elMatrix43 world;
    // The instance is placed at a translation of (3, 4, 5).
    world.row[3] = elVec3(3, 4, 5);
    instance->setTransform(world);
    // The fades include negative, zero, fractional and long values.
    const float fades[] = {-1.0f, 0.0f, 0.3f, 2.5f};
    for (int step = 0; step < 40; ++step) {
        // Every ten steps the instance is switched: on at steps 0 and 20 and off at 10 and 30,
        // with fades of −1, 0, 0.3 and 2.5 in turn.
        if (step % 10 == 0)
            instance->setActive(step % 20 == 0, fades[(step / 10) % 4]);
        instance->update(elVec3(0.5f, 0, 0));
    }
    // Each model's transform rows must all stay finite after the updates.
    for (auto& [key, model] : instance->models)
        for (const elVec3& row : model->transform.row)
            if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z))
                std::abort();
    instance->killAllParticles(true);
    delete instance;
    elParticleEmitter::releaseSeed();
    return 0;
}
