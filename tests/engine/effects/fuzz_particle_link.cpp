// Random parameter writes through the live link's write path, interleaved
// with updates, starts, stops and flushes, then a snapshot of the pool.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"

// Each input drives at most 200 operations on one link, each chosen by a leading byte: below 200 a
// parameter write, 200 to 229 a manager update, 230 to 239 start, 240 to 244 stop, 245 to 249
// flush and 250 or above a move.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    elParticleEmitter::holdSeed(777);
    elSSP<elParticleEmitterLink> link(elParticleManager::instance().create("fuzz"));
    size_t at = 0;
    // Past the end every read gives 0, so an operation cut short still runs with zero arguments.
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    int ops = 0;
    while (at < size && ops < 200) {
        ++ops;
        const uint8_t op = byte();
        if (op < 200) {
            // The byte wraps over the parameter table, so every key can be reached whatever the
            // table's length.
            const elParticleParamInfo& info = elParticleParamTable()[op % elParticleParamCount()];
            // PreTick runs up to 100 s of steps; the fuzzer keeps it short.
            if (std::string(info.key) == "PreTick_Time")
                continue;
            std::string text;
            const int n = byte() % 20;
            for (int i = 0; i < n; ++i) {
                const uint8_t c = byte();
                // Bytes below 128 pick from a 21-character set of digits and number punctuation;
                // higher bytes go in raw.
                text += c < 128 ? "0123456789 .,-e+xni:/"[c % 21] : char(c);
            }
            elLinkManager::writeParam(*link, info.key, text.c_str());
        } else if (op < 230) {
            // The step runs from 0 to 0.1 s: byte 255 gives 0.1 and byte 0 a zero step.
            elParticleManager::instance().update(float(byte()) / 255.0f * 0.1f);
        } else if (op < 240) {
            link->start();
        } else if (op < 245) {
            link->stop();
        } else if (op < 250) {
            link->flush();
        } else {
            elMatrix43 m;
            m.row[3] = elVec3(float(int8_t(byte())), float(int8_t(byte())), 0);
            link->setTransform(m);
        }
        elParticleEmitter& e = *link->emitter;
        // Checked after each operation, so the input aborts at the first one that breaks the
        // bound.
        if (e.aliveCount < 0 || uint32_t(e.aliveCount) > e.capacity())
            std::abort();
    }
    // The snapshot a rendering context would take.
    elParticleEmitter& e = *link->emitter;
    std::vector<elParticle> copy = e.particles;
    std::vector<uint32_t> bits = e.aliveBits;
    for (uint32_t i = 0; i < e.capacity(); ++i)
        if ((bits[i >> 5] >> (i & 31)) & 1u) {
            const elVec3& p = copy[i].position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                std::abort();
        }
    std::string status;
    link->getTypeName(status);
    // The manager's entry goes before the fuzzer's own reference is dropped.
    link->unregister();
    link.reset();
    return 0;
}
