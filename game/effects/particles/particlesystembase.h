// What the hand-written particle systems share: the ring search for a free
// slot, the kill rule, the initial cell walks, the random draws and, for the
// systems that draw themselves, their own particle visual.
#pragma once

#include <cstdint>

#include "engine/core/math/random.h"
#include "engine/effects/particle.h"
#include "engine/visual/visualcustom.h"

class gaParticleSystemBase : public elParticleSystem {
public:
    // Cell walks of the initial texture rectangles.
    enum class Walk { none, whole, grid4x2, grid2x2, columns4, columns2 };

    ~gaParticleSystemBase() override;

    // Takes the visual out of the views and breaks the counted pair of
    // visual and system; owners call it before letting the system go.
    void releaseVisual();

    int32_t cursor = 0;
    // The system's own visual, when it draws itself.
    elSSP<elVisualParticle> visual;

protected:
    // Pool of `capacity` records, every bit clear, cells by the walk.
    void build(uint32_t capacity, Walk walk);
    // Visual with the texture, additive when asked, shown in the player
    // views; optionally with its rendering context made at once.
    void makeOwnVisual(const char* texture, bool additive, bool createContext);
    // The first free slot from the cursor; -1 when every slot lives. The
    // cursor becomes (k + 1) mod capacity, k being the slots skipped: kept as
    // is, the next search then starts near the ring's front again.
    int32_t takeSlot(uint32_t* skipped = nullptr);
    // Alive bit cleared and the display fields back to rest.
    void kill(uint32_t i);
    void resetDisplay(uint32_t i);
    static void rotate(elParticle& p, float w, float dt);

    static float unit(uint32_t& r) { return elRandom::nextUnit(r); }
    static float range(uint32_t& r, float a, float b) { return elRandom::nextRange(r, a, b); }
    static uint32_t below(uint32_t& r, uint32_t n) { return (elRandom::advance(r) & 0x7FFFFFFFu) % n; }
    static void setColour(elParticle& p, const float c[4]);
};
