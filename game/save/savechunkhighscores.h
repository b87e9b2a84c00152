// gaSaveGameChunkHighScores: the ten best local results of each of 76 event
// slots.
#pragma once

#include <cstdint>

#include "game/save/savegamechunk.h"

class gaSaveGameChunkHighScores : public gaSaveGameChunk {
public:
    static constexpr uint32_t kBufferSize = 6848;
    static constexpr int kSlots = 76;
    static constexpr int kRanks = 10;
    // Score of an empty rank.
    static constexpr float kEmpty = -1.0f;

    struct Entry {
        float score = kEmpty;
        uint8_t tag = 0;
        float secondary = 0.0f;
    };

    gaSaveGameChunkHighScores();

    void reset() override;
    void read(gaSaveBitStream& stream) override;
    void write(gaSaveBitStream& stream) override;
    void copyTo(gaSaveGameChunk* destination) override;
    uint32_t getBufferSize() const override { return kBufferSize; }

    // Puts a result in front of the first rank that is empty or not better
    // (an equal stored score goes behind the new one); later ranks move down
    // and the tenth drops off. Marks dirty when it went in; a slot outside
    // 0..75 is ignored.
    void insertScore(int slot, float score, float secondary, bool lowerIsBetter, uint8_t tag);

    Entry entries[kSlots][kRanks];
};
