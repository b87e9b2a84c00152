#include "engine/visual/visual.h"

#include "engine/visual/visualcontext.h"

uint32_t elVisualStateTable::bitIndex(const void* record, uint32_t which) {
    const uintptr_t granule = (reinterpret_cast<uintptr_t>(record) - s_base) / 32;
    // Records below the base wrap to huge granules and fall outside the table.
    if (granule > (UINT32_MAX - 1) / 2) return UINT32_MAX;
    return static_cast<uint32_t>(granule * 2 + which);
}

void elVisualStateTable::attach(const void* regionBase, uint32_t* words, uint32_t bitCount) {
    s_base = reinterpret_cast<uintptr_t>(regionBase);
    s_words = words;
    s_bitCount = words ? bitCount : 0;
}

void elVisualStateTable::write(uint32_t bit, bool value) {
    if (bit >= s_bitCount) return;
    uint32_t& word = s_words[bit / 32];
    const uint32_t mask = 1u << (bit % 32);
    word = value ? (word | mask) : (word & ~mask);
}

bool elVisualStateTable::read(uint32_t bit) {
    if (bit >= s_bitCount) return false;
    return (s_words[bit / 32] >> (bit % 32)) & 1u;
}

void elVisualStateTable::setChanged(const void* record) { write(bitIndex(record, 0), true); }
void elVisualStateTable::setShown(const void* record) { write(bitIndex(record, 1), true); }
void elVisualStateTable::clearShown(const void* record) { write(bitIndex(record, 1), false); }
bool elVisualStateTable::changed(const void* record) { return read(bitIndex(record, 0)); }
bool elVisualStateTable::isShown(const void* record) { return read(bitIndex(record, 1)); }

elVisual::elVisual() {
    markDirty();
    elVisualStateTable::setShown(this);
}

elVisual::~elVisual() { context.reset(); }

void elVisual::markDirty() {
    // Parent links come from groups, which never form cycles by themselves;
    // the walk is still bounded so a hand-made cycle cannot hang the game.
    elVisual* v = this;
    for (uint32_t depth = 0; v && depth < 4096; ++depth, v = v->parent) elVisualStateTable::setChanged(v);
}

void elVisual::setVisible(bool visible) {
    elVisualStateTable::clearShown(this);
    if (visible) elVisualStateTable::setShown(this);
}

void elVisual::setContext(elVisualContext* c) {
    context = c;  // the same object keeps its use
    markDirty();
}
