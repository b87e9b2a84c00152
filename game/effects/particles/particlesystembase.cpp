/*
 * Shared machinery of the hand-written particle systems. build sizes the pool and lays out the
 * starting texture cells, and makeOwnVisual and releaseVisual pair a system with its own drawn
 * visual. takeSlot and kill manage the alive bits, while rotate and setColour edit single records.
 * Subclasses call build from their constructors, take slots in emit and clear bits in update.
 */
#include "game/effects/particles/particlesystembase.h"

#include "game/effects/effectsservices.h"

gaParticleSystemBase::~gaParticleSystemBase() = default;

void gaParticleSystemBase::build(uint32_t capacity, Walk walk)
{
    resizeParticles(capacity);
    resizeBits(capacity);
    clearAllAlive();
    // Example for grid4x2: slots 0 to 3 get u 0, 0.25, 0.5 and 0.75 on the top half. u then wraps
    // and v steps to 0.5 for slots 4 to 7, after which v wraps, so slot 8 repeats slot 0's cell.
    float u = 0.0f, v = 0.0f, du = 1.0f, dv = 0.0f, dh = 1.0f;
    switch (walk) {
    case Walk::grid4x2: du = 0.25f, dh = 0.5f, dv = 0.5f; break;
    case Walk::grid2x2: du = 0.5f, dh = 0.5f, dv = 0.5f; break;
    case Walk::columns4: du = 0.25f, v = 0.5f, dh = 1.0f, dv = 0.0f; break;
    // With columns2 the slots alternate between the rectangles (0, 1/3)-(0.5, 1) and (0.5,
    // 1/3)-(1, 1); dv 0 keeps every slot on that one row.
    case Walk::columns2: du = 0.5f, v = 1.0f / 3.0f, dh = 2.0f / 3.0f, dv = 0.0f; break;
    default: break;
    }
    for (uint32_t i = 0; i < capacity; ++i) {
        elParticle& p = particles[i];
        if (walk == Walk::none)
            continue;
        if (walk == Walk::whole) {
            p.uvRect[0] = 0.0f, p.uvRect[1] = 0.0f, p.uvRect[2] = 1.0f, p.uvRect[3] = 1.0f;
            continue;
        }
        p.uvRect[0] = u, p.uvRect[1] = v, p.uvRect[2] = u + du, p.uvRect[3] = v + dh;
        u += du;
        if (u >= 1.0f) {
            u = 0.0f;
            v += dv;
            if (v >= 1.0f)
                v = 0.0f;
        }
    }
}

void gaParticleSystemBase::makeOwnVisual(const char* texture, bool additive, bool createContext)
{
    visual = new elVisualParticle();
    visual->setParticleSystem(this);
    visual->textureSet1 = elModelResource(texture);
    visual->texture1 = elModelResource(texture);
    visual->additive = additive ? 1 : 0;
    visual->shown = 1;
    visual->setVisible(true);
    gaEffectsServices::addToViews(visual.get());
    gaEffectsServices::loadTextureSet(texture);
    if (createContext)
        gaEffectsServices::createContext(visual.get());
}

void gaParticleSystemBase::releaseVisual()
{
    if (!visual)
        return;
    // The local reference holds the visual while the member is cleared and the visual leaves the
    // views.
    elSSP<elVisualParticle> keep = visual;
    visual.reset();
    gaEffectsServices::removeFromViews(keep.get());
    // The visual's hold on this system goes last: it may be the final one.
    keep->setParticleSystem(nullptr);
}

int32_t gaParticleSystemBase::takeSlot(uint32_t* skipped)
{
    const uint32_t n = capacity();
    if (n == 0)
        return -1;
    const uint32_t start = uint32_t(cursor) % n;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t slot = (start + k) % n;
        if (!isAlive(slot)) {
            // Example with capacity 64 and cursor 10: if slot 12 is the first free one, k is 2 and
            // the cursor becomes 3, not 13.
            cursor = int32_t((k + 1) % n);
            if (skipped)
                *skipped = k;
            return int32_t(slot);
        }
    }
    return -1;
}

void gaParticleSystemBase::resetDisplay(uint32_t i)
{
    elParticle& p = particles[i];
    p.colour[3] = 0.0f;
    p.rotationCos = 1.0f;
    p.rotationSin = 0.0f;
    p.size = 1.0f;
    p.flip = 1.0f;
}

void gaParticleSystemBase::kill(uint32_t i)
{
    setAlive(i, false);
    resetDisplay(i);
}

void gaParticleSystemBase::rotate(elParticle& p, float w, float dt)
{
    const float c = p.rotationCos, s = p.rotationSin;
    // This is a first-order turn by w*dt radians, and the pair is not renormalised: w 2 and dt 0.5
    // take (1, 0) to (1, 1).
    p.rotationCos = c - s * w * dt;
    p.rotationSin = s + c * w * dt;
}

void gaParticleSystemBase::setColour(elParticle& p, const float c[4])
{
    for (int k = 0; k < 4; ++k)
        p.colour[k] = c[k];
}
