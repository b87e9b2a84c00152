// The base record of everything drawn, and the visual-state table.
//
// A visual is a plain data object: game code fills it in and adds it to views;
// the graphics device gives it a rendering context that copies its state into
// the frame being recorded. The kind field chooses the behaviour; the only
// virtual operation is the destructor inherited from elSSPBase.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/memory/ssp.h"

class elVisualContext;

// Kind numbers and the render orders their constructors give.
enum elVisualKind : int32_t {
    kVisualKind3d = 1,
    kVisualKind2d = 2,
    kVisualKindParticle = 3,
    kVisualKindDecal = 4,
    kVisualKindGlow = 5,
    kVisualKindCustom = 6,
    kVisualKindGroup = 7,
    kVisualKindLight = 8,
};

class elVisual : public virtual elSSPBase {
public:
    elVisual();
    ~elVisual() override;
    elVisual(const elVisual&) = delete;
    elVisual& operator=(const elVisual&) = delete;

    // Sets the changed bit of this visual and of every parent up the chain.
    void markDirty();
    // The caller has stored `shown`; this records it in the state table only
    // (the visual is not marked changed).
    void setVisible(bool visible);
    // Counted assignment of the rendering context, then markDirty.
    void setContext(elVisualContext* context);
    elVisualContext* getContext() const { return context.get(); }

    int32_t kind = 0;
    int32_t renderOrder = 0;
    elVisual* parent = nullptr;  // not counted: the group holds the child
    elSSP<elVisualContext> context;
    uint8_t shown = 1;
};

// Two bits per 32-byte granule of the region visual records come from: bit 2g
// is "changed", bit 2g + 1 "shown". Nothing gives it storage by default (every
// write is skipped); tools and tests may attach words over a region. The
// visual layer only writes it.
class elVisualStateTable {
public:
    static void attach(const void* regionBase, uint32_t* words, uint32_t bitCount);
    static void detach() { attach(nullptr, nullptr, 0); }

    static void setChanged(const void* record);
    static void setShown(const void* record);
    static void clearShown(const void* record);

    // For inspection; false outside the table.
    static bool changed(const void* record);
    static bool isShown(const void* record);

private:
    static uint32_t bitIndex(const void* record, uint32_t which);
    static void write(uint32_t bit, bool value);
    static bool read(uint32_t bit);

    static inline uintptr_t s_base = 0;
    static inline uint32_t* s_words = nullptr;
    static inline uint32_t s_bitCount = 0;
};
