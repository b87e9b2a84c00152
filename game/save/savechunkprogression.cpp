/*
 * Holds a profile's career state and moves it through the save stream. reset sizes the item and
 * event arrays from the counts given at construction, and read and write then visit every field in
 * one fixed order that both must share. Pickups are kept per list as records keyed by a hash of
 * the lowercased name. findTokenPickup registers names as they are asked about, while
 * collectTokenPickup only marks registered ones; both search a scratch view set by setView.
 */
#include "game/save/savechunkprogression.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/ui/latin1.h"

// Raised by countSeen whenever a lookup finds a collected record, and zeroed by reset.
uint32_t collectedSeenCount = 0;
uint32_t collectedSeenUniversalCount = 0;

void (*gaSaveGameChunkProgression::onReset)() = nullptr;

// The counts are stored before reset runs because reset sizes both vectors from them.
gaSaveGameChunkProgression::gaSaveGameChunkProgression(uint32_t itemCount, uint32_t eventCount)
    : itemCount_(itemCount), eventCount_(eventCount) {
    reset();
}

// For example, 100 items and 50 events give 25 + 400 + 20856 = 21281 bytes.
uint32_t gaSaveGameChunkProgression::getBufferSize() const { return bufferSizeFor(itemCount_, eventCount_); }

// Assigning the vectors from the stored counts makes read process exactly that many records.
// onReset runs last, after every field is cleared.
void gaSaveGameChunkProgression::reset() {
    itemStates.assign(itemCount_, ItemState{});
    eventRecords.assign(eventCount_, EventRecord{});
    reservedValue = 0;
    std::memset(reservedSmall, 0, sizeof reservedSmall);
    std::memset(reservedFlags, 0, sizeof reservedFlags);
    pickupViewBegin = pickupViewEnd = nullptr;
    std::memset(pickupCount, 0, sizeof pickupCount);
    for (auto& list : pickups)
        for (auto& record : list) record = PickupRecord{};
    std::memset(tutorialSeen, 0, sizeof tutorialSeen);
    std::memset(voiceLinePlayed, 0, sizeof voiceLinePlayed);
    std::memset(stageLinePlayed, 0, sizeof stageLinePlayed);
    collectedSeenCount = 0;
    collectedSeenUniversalCount = 0;
    dirty = 1;
    if (onReset) onReset();
}

// A failed version check returns before any field changes. Each event takes 3 grade bits, 4 state
// bits and 32 bits of bestValue.
void gaSaveGameChunkProgression::read(gaSaveBitStream& s) {
    if (!readVersion(s)) return;
    for (ItemState& item : itemStates) {
        item.locked = s.readBool();
        item.unlockShown = s.readBool();
    }
    for (EventRecord& event : eventRecords) {
        uint32_t grade = s.readBits(3);
        uint32_t state = s.readBits(4);
        event.setGrade(grade);
        event.setState(state);
        event.bestValue = std::bit_cast<float>(s.readBits(32));
    }
    reservedValue = s.readBits(32);
    for (uint32_t& v : reservedSmall) v = s.readBits(3);
    for (uint8_t& f : reservedFlags) f = s.readBool();
    // An oversized count is kept but flags the chunk. setView then gives that list an empty view,
    // and findTokenPickup refuses to append to it.
    for (uint32_t& count : pickupCount) {
        count = s.readBits(32);
        // A count beyond the list would make every lookup walk past it.
        if (count > kMaxPickups) damaged = 1;
    }
    for (auto& list : pickups) {
        for (PickupRecord& record : list) {
            record.collected = s.readBool();
            record.nameHash = s.readBits(32);
            record.isUniversal = s.readBool();
        }
    }
    for (uint8_t& f : tutorialSeen) f = s.readBool();
    for (uint8_t& f : voiceLinePlayed) f = s.readBool();
    for (uint8_t& f : stageLinePlayed) f = s.readBool();
}

void gaSaveGameChunkProgression::write(gaSaveBitStream& s) {
    writeVersion(s);
    for (const ItemState& item : itemStates) {
        s.writeBool(item.locked);
        s.writeBool(item.unlockShown);
    }
    for (const EventRecord& event : eventRecords) {
        s.writeBits(event.grade(), 3);
        s.writeBits(event.state(), 4);
        s.writeBits(std::bit_cast<uint32_t>(event.bestValue), 32);
    }
    s.writeBits(reservedValue, 32);
    // Only the low 3 bits of each value are stored, matching the 3 bits read back.
    for (uint32_t v : reservedSmall) s.writeBits(v & 7u, 3);
    for (uint8_t f : reservedFlags) s.writeBool(f);
    for (uint32_t count : pickupCount) s.writeBits(count, 32);
    for (const auto& list : pickups) {
        for (const PickupRecord& record : list) {
            s.writeBool(record.collected);
            s.writeBits(record.nameHash, 32);
            s.writeBool(record.isUniversal);
        }
    }
    for (uint8_t f : tutorialSeen) s.writeBool(f);
    for (uint8_t f : voiceLinePlayed) s.writeBool(f);
    for (uint8_t f : stageLinePlayed) s.writeBool(f);
}

// The counts are copied too, so the destination's getBufferSize follows the copied arrays.
void gaSaveGameChunkProgression::copyTo(gaSaveGameChunk* destination) {
    auto* d = dynamic_cast<gaSaveGameChunkProgression*>(destination);
    if (!d || d == this) return;
    d->itemStates = itemStates;
    d->eventRecords = eventRecords;
    d->itemCount_ = itemCount_;
    d->eventCount_ = eventCount_;
    d->reservedValue = reservedValue;
    std::memcpy(d->reservedSmall, reservedSmall, sizeof reservedSmall);
    std::memcpy(d->reservedFlags, reservedFlags, sizeof reservedFlags);
    std::memcpy(d->pickupCount, pickupCount, sizeof pickupCount);
    // The record arrays are copied in full, used or not.
    for (int l = 0; l < kPickupLists; ++l) std::copy(std::begin(pickups[l]), std::end(pickups[l]), d->pickups[l]);
    std::memcpy(d->tutorialSeen, tutorialSeen, sizeof tutorialSeen);
    std::memcpy(d->voiceLinePlayed, voiceLinePlayed, sizeof voiceLinePlayed);
    // stageLinePlayed stays with the destination.
    d->dirty = 1;
}

uint32_t gaSaveGameChunkProgression::hashName(const char* text) {
    uint32_t hash = 0x811C9DC5u;
    for (const char* p = text; p && *p; ++p) {
        // Widening through signed char means a byte such as 0xE9 is XORed in as 0xFFFFFFE9. A null
        // or empty text gives the starting value 0x811C9DC5.
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        hash *= 16777619u;
    }
    return hash;
}

// With n = 3 the view covers records 0 to 3, the last being the next unused one. With n = 650 it
// covers the whole list, and with 0 or more than 650 it is empty.
void gaSaveGameChunkProgression::setView(int list) {
    uint32_t n = pickupCount[list];
    PickupRecord* first = pickups[list];
    if (n == 0 || n > kMaxPickups) {
        pickupViewBegin = pickupViewEnd = first;
    } else {
        pickupViewBegin = first;
        pickupViewEnd = first + (n < kMaxPickups ? n + 1 : kMaxPickups);
    }
}

gaSaveGameChunkProgression::PickupRecord* gaSaveGameChunkProgression::findInView(uint32_t hash) const {
    for (PickupRecord* r = pickupViewBegin; r != pickupViewEnd; ++r)
        if (r->nameHash == hash) return r;
    return nullptr;
}

void gaSaveGameChunkProgression::countSeen(const PickupRecord& record) {
    if (record.isUniversal) ++collectedSeenUniversalCount;
    else ++collectedSeenCount;
}

// The caller's buffer is lowercased before hashing, so the caller sees the change. On a miss, the
// new record goes at index count with collected 0, and count grows by one.
gaSaveGameChunkProgression::PickupRecord* gaSaveGameChunkProgression::findTokenPickup(char* name, int list, int kind) {
    if (list < 0 || list >= kPickupLists || !name) return nullptr;
    toLowerLatin1(name);
    uint32_t hash = hashName(name);
    setView(list);
    if (PickupRecord* found = findInView(hash)) return found;
    // Dirty is set even when the full list then yields null.
    dirty = 1;
    uint32_t& count = pickupCount[list];
    if (count >= kMaxPickups) return nullptr;
    PickupRecord& record = pickups[list][count];
    record.collected = 0;
    record.nameHash = hash;
    record.isUniversal = kind == kUniversalKind ? 1 : 0;
    ++count;
    return &record;
}

// A just-appended record is uncollected, so a first lookup returns false and counts nothing.
bool gaSaveGameChunkProgression::isTokenPickupCollected(int kind, int list, char* name) {
    PickupRecord* record = findTokenPickup(name, list, kind);
    if (!record || !record->collected) return false;
    countSeen(*record);
    return true;
}

// Unlike findTokenPickup, this never appends. A name must already be registered for this call to
// change anything.
void gaSaveGameChunkProgression::collectTokenPickup(char* name, int list) {
    if (list < 0 || list >= kPickupLists || !name) return;
    toLowerLatin1(name);
    setView(list);
    PickupRecord* record = findInView(hashName(name));
    if (!record) return;
    record->collected = 1;
    dirty = 1;
    countSeen(*record);
}

// Scans all 650 records of every list whatever the counts; the early return applies only when
// every count is zero.
uint32_t gaSaveGameChunkProgression::countCollectedTokens() const {
    uint32_t n = 0;
    if (!pickupCount[0] && !pickupCount[1] && !pickupCount[2] && !pickupCount[3]) return 0;
    for (const auto& list : pickups)
        for (const PickupRecord& r : list)
            if (r.collected && !r.isUniversal) ++n;
    return n;
}

uint32_t gaSaveGameChunkProgression::countCollectedUniversalPickups() const {
    uint32_t n = 0;
    if (!pickupCount[0] && !pickupCount[1] && !pickupCount[2] && !pickupCount[3]) return 0;
    for (const auto& list : pickups)
        for (const PickupRecord& r : list)
            if (r.collected && r.isUniversal) ++n;
    return n;
}

// An index outside 0..18 sets no flag.
void gaSaveGameChunkProgression::setTutorialSeen(int index) {
    if (index >= 0 && index < kTutorials) tutorialSeen[index] = 1;
    dirty = 1;
}
