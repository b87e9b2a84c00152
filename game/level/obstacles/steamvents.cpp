/*
 * Keeps a list of vent patches and one shared steam system. Each update advances that system, then
 * runs every vent's wait and vent timer, and emits a grid of particles over the patch while it
 * vents. onScenesLoading must have made a steam system, or update does nothing at all. resetVents
 * sets the starting timers at race start.
 */
#include "game/level/obstacles/steamvents.h"

#include <cmath>
#include <new>

#include "engine/core/math/random.h"

namespace {

// Half the rounded length of an axis row as a count, truncated toward zero. Lengths
// past any useful patch saturate instead of overflowing.
int32_t halfCount(const elVec3& row) {
    // Rounds to the nearest whole length, then halves: a row of length 6.4 rounds to 6 and gives
    // 3. Zero, negative and NaN lengths all fail the next test and give 0.
    const float rounded = std::floor(row.length() + 0.5f);
    if (!(rounded > 0.0f)) return 0;
    if (rounded >= 2.0e9f) return 1000000000;
    return static_cast<int32_t>(rounded) / 2;
}

}  // namespace

gaSteamVentManager* gaSteamVentManager::create() {
    // Returns the existing instance if there is one; with std::nothrow the result is null when
    // allocation fails.
    if (!s_instance) s_instance = new (std::nothrow) gaSteamVentManager();
    return s_instance;
}

gaSteamVentManager::gaSteamVentManager() {
    if (!s_instance) s_instance = this;
}

gaSteamVentManager::~gaSteamVentManager() {
    m_steam.reset();
    m_vents.clear();
    if (s_instance == this) s_instance = nullptr;
}

void gaSteamVentManager::onScenesLoading() {
    m_steam.reset();
    // The old system is released before a new one is made, so at most one exists. Without the
    // factory, m_steam stays empty and update returns at once.
    if (createSteamSystem) m_steam = createSteamSystem();
}

void gaSteamVentManager::addVent(const elMatrix43& transform, float frequency, float offset, float chance) {
    gaSteamVent v;
    v.transform = transform;
    v.frequency = frequency;
    v.frequencyOffset = offset;
    v.steamChance = chance;
    m_vents.push_back(v);
}

void gaSteamVentManager::resetVents() {
    for (gaSteamVent& v : m_vents) {
        // Offset 1 with frequency 5 makes the vent's first draw come after 6 seconds.
        v.timer = v.frequencyOffset + v.frequency;
        v.state = 0;
    }
}

void gaSteamVentManager::update(float seconds) {
    // Without a steam system, the vent timers do not run either.
    if (!m_steam) return;
    m_steam->advance(seconds);
    for (gaSteamVent& v : m_vents) {
        v.timer -= seconds;
        if (v.state == 0) {
            if (v.timer < 0.0f) {
                const float x = elRandom::nextRange(randomWord, 0.0f, 1.0f);
                // A draw at or below steamChance starts a kVentSeconds puff; a higher draw waits a
                // full frequency again. With chance 0.5, a draw of 0.7 waits and a draw of 0.3
                // vents.
                if (x > v.steamChance) {
                    v.timer = v.frequency;
                } else {
                    v.timer = kVentSeconds;
                    v.state = 1;
                }
            }
        } else if (v.timer < 0.0f) {
            // A finished puff always waits a full frequency before its next draw. The frame that
            // switches a vent into venting emits nothing; emission starts on the following update.
            v.timer = v.frequency;
            v.state = 0;
        } else {
            emitSteam(v);
        }
    }
}

void gaSteamVentManager::emitSteam(const gaSteamVent& vent) {
    const elVec3 a = vent.transform.row[2].normalised();
    const elVec3 b = vent.transform.row[0].normalised();
    const int32_t hl = halfCount(vent.transform.row[2]);
    const int32_t hw = halfCount(vent.transform.row[0]);
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t emitted = 0;
    // Rows of length 6 and 4 give hl 3 and hw 2, so m runs from -3 to 2 and n from -2 to 1: 24
    // points one unit apart. Reaching kMaxParticlesPerVent ends the whole grid, not just the
    // current row.
    for (int32_t m = -hl; m < hl; ++m) {
        for (int32_t n = -hw; n < hw; ++n) {
            if (emitted++ >= kMaxParticlesPerVent) return;
            const elVec3 p = vent.transform.translation() + a * static_cast<float>(m) + b * static_cast<float>(n);
            m_steam->emit(p, elVec3(), white);
        }
    }
}
