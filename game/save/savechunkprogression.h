// gaSaveGameChunkProgression: the career of a profile - the lock state of
// every lockable item, the state and grade of every event, the token pickups
// found in each driver colour's levels, and once-only tutorial and voice-line
// flags. Its length follows the row counts of the two configuration tables.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"
#include "game/save/savegamechunk.h"

// Pickups found already collected while a level registers its pickups; the
// pickup trigger factory zeroes both when a level's pickups are made, and so
// does the chunk's reset.
extern uint32_t collectedSeenCount;
extern uint32_t collectedSeenUniversalCount;

class gaSaveGameChunkProgression : public gaSaveGameChunk {
public:
    static constexpr int kPickupLists = 4;
    static constexpr uint32_t kMaxPickups = 650;
    static constexpr int kTutorials = 19;
    static constexpr int kVoiceLines = 24;
    static constexpr int kStageLines = 4;
    // Pickup kind that marks a universal pickup.
    static constexpr int kUniversalKind = 4;

    struct ItemState {
        uint8_t locked = 1;
        uint8_t unlockShown = 0;
    };
    struct EventRecord {
        // State in bits 0..3 (0 locked, 1 open), grade in bits 4..6.
        uint8_t stateByte = 0;
        float bestValue = 0.0f;
        uint32_t state() const { return stateByte & 0x0Fu; }
        uint32_t grade() const { return (stateByte >> 4) & 0x07u; }
        void setState(uint32_t s) { stateByte = static_cast<uint8_t>((stateByte & 0xF0u) | (s & 0x0Fu)); }
        void setGrade(uint32_t g) { stateByte = static_cast<uint8_t>((stateByte & 0x8Fu) | ((g & 0x07u) << 4)); }
    };
    struct PickupRecord {
        uint8_t collected = 0;
        uint8_t isUniversal = 0;
        uint32_t nameHash = 0;
    };

    // Sized for the locked-items table's rows and the progression's events.
    gaSaveGameChunkProgression(uint32_t itemCount, uint32_t eventCount);

    void reset() override;
    void read(gaSaveBitStream& stream) override;
    void write(gaSaveBitStream& stream) override;
    // Everything stored except stageLinePlayed.
    void copyTo(gaSaveGameChunk* destination) override;
    uint32_t getBufferSize() const override;

    static uint32_t bufferSizeFor(uint32_t itemCount, uint32_t eventCount) {
        return itemCount / 4 + 8 * eventCount + 20856;
    }
    // Run at the end of every reset: the progression opens the events that
    // need no predecessors (not set while the save game is being built).
    static void (*onReset)();

    uint32_t getItemCount() const { return itemCount_; }
    uint32_t getEventCount() const { return eventCount_; }

    // 32-bit FNV-1a over the bytes of a text, each byte widened as a signed
    // char; kept as is: saved pickup hashes depend on it.
    static uint32_t hashName(const char* text);

    // Lower-cases the name in place, then finds its record in the list, or
    // appends one (marking the chunk dirty in either case of a miss). Null
    // when the list is full or the list index is not 0..3.
    PickupRecord* findTokenPickup(char* name, int list, int kind);
    bool isTokenPickupCollected(int kind, int list, char* name);
    // Marks a registered pickup collected; an unregistered name changes nothing.
    void collectTokenPickup(char* name, int list);
    uint32_t countCollectedTokens() const;
    uint32_t countCollectedUniversalPickups() const;
    // Marks the tutorial seen for 0..18; the chunk is marked dirty in any case.
    void setTutorialSeen(int index);

    // Career queries over the progression table's events (none without a table).
    // Grade points over every event record: grade 1 gives 1, grades 2 and 3
    // give 2, grade 4 and above 3.
    int32_t sumEventGradePoints() const;
    // Every event of the colour (-1: every event), special events (game 2) only
    // with includeSpecial, has at least the grade; the excepted event is not
    // tested. An event beyond the records has grade 0.
    bool allEventsHaveGrade(int32_t minimumGrade, const elName& exceptEvent, int32_t colour,
                            bool includeSpecial) const;
    // By the event's group name: "testtrack" never; else "red" 3, "green" 0,
    // "blue" 1, anything else 2. False for an event not in the table.
    bool isEventForColour(const elName& eventName, int32_t colour) const;
    // The grade of a record, 0 beyond the array.
    uint32_t gradeAt(int32_t eventIndex) const;

    std::vector<ItemState> itemStates;
    std::vector<EventRecord> eventRecords;
    uint32_t reservedValue = 0;
    uint32_t reservedSmall[4] = {};
    uint8_t reservedFlags[4] = {};
    // Scratch range of one list, set by the lookups; not stored.
    PickupRecord* pickupViewBegin = nullptr;
    PickupRecord* pickupViewEnd = nullptr;
    uint32_t pickupCount[kPickupLists] = {};
    PickupRecord pickups[kPickupLists][kMaxPickups] = {};
    uint8_t tutorialSeen[kTutorials] = {};
    uint8_t voiceLinePlayed[kVoiceLines] = {};
    uint8_t stageLinePlayed[kStageLines] = {};

private:
    // Sets the view of a list: its used records plus the zero one after them.
    void setView(int list);
    PickupRecord* findInView(uint32_t hash) const;
    void countSeen(const PickupRecord& record);

    uint32_t itemCount_;
    uint32_t eventCount_;
};
