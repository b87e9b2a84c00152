/*
 * Keeps ten ranked results for each of 76 event slots and moves them through the save stream. read
 * and write visit slots, then ranks, in the same order, after the chunk's version. Each entry is a
 * 32-bit score, an 8-bit tag and a 32-bit secondary value. A failed version check leaves the table
 * unchanged.
 */
#include "game/save/savechunkhighscores.h"

#include <cstring>

namespace {

// Bit-for-bit copies, so every stored float, kEmpty included, round-trips exactly.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

}  // namespace

gaSaveGameChunkHighScores::gaSaveGameChunkHighScores() { reset(); }

void gaSaveGameChunkHighScores::reset() {
    for (auto& slot : entries)
        for (Entry& e : slot) e = Entry{};
    dirty = 1;
}

void gaSaveGameChunkHighScores::read(gaSaveBitStream& s) {
    if (!readVersion(s)) return;
    for (auto& slot : entries) {
        for (Entry& e : slot) {
            e.score = bitsFloat(s.readBits(32));
            e.tag = static_cast<uint8_t>(s.readBits(8));
            e.secondary = bitsFloat(s.readBits(32));
        }
    }
}

void gaSaveGameChunkHighScores::write(gaSaveBitStream& s) {
    writeVersion(s);
    for (const auto& slot : entries) {
        for (const Entry& e : slot) {
            s.writeBits(floatBits(e.score), 32);
            s.writeBits(e.tag, 8);
            s.writeBits(floatBits(e.secondary), 32);
        }
    }
}

void gaSaveGameChunkHighScores::copyTo(gaSaveGameChunk* destination) {
    auto* d = dynamic_cast<gaSaveGameChunkHighScores*>(destination);
    if (!d || d == this) return;
    std::memcpy(d->entries, entries, sizeof entries);
    d->dirty = 1;
}

void gaSaveGameChunkHighScores::insertScore(int slot, float score, float secondary, bool lowerIsBetter, uint8_t tag) {
    if (slot < 0 || slot >= kSlots) return;
    Entry* ranks = entries[slot];
    for (int k = 0; k < kRanks; ++k) {
        float stored = ranks[k].score;
        // Example with lowerIsBetter and ranks 10, 12, empty: inserting 11 fails at rank 0 and
        // fits at rank 1, giving 10, 11, 12. A result worse than all ten is dropped without
        // marking dirty.
        bool goesHere = stored == kEmpty || (lowerIsBetter ? score <= stored : score >= stored);
        if (!goesHere) continue;
        // Shifting from the back moves each entry before it is overwritten.
        for (int m = kRanks - 1; m > k; --m) ranks[m] = ranks[m - 1];
        ranks[k] = Entry{score, tag, secondary};
        dirty = 1;
        return;
    }
}
