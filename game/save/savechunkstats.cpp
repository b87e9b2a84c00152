/*
 * Stores the career statistics as float counters with per-counter bit widths, achievement flags
 * and usage tallies, and moves them to and from a bit stream. read and write walk the same fields
 * in the same order with the same width rule, and write turns each counter into an integer through
 * counterToStored. getFavourite derives the favourite driver, vehicle, challenge and trick from
 * the tallies, and getStatName maps a counter id to its name.
 */
#include "game/save/savechunkstats.h"

#include <strings.h>

#include "game/base/event/eventsetup.h"

#include <cmath>
#include <cstring>

namespace {

// Indexed by StatId, so the order must follow the enum entry for entry.
const char* const kStatNames[gaSaveGameChunkStats::kCounters] = {
    "STAT_TotalTime",       "STAT_TotalComplete", "STAT_FavDriver",    "STAT_FavVehicle",     "STAT_FavChallange",
    "STAT_FavTrick",        "STAT_TokensCollect", "STAT_TokensSpent",  "STAT_PickupsUniversal", "STAT_HighestCombo",
    "STAT_DistTravelled",   "STAT_TotalAirTime",  "STAT_LongestAirTime", "STAT_LongestSki",   "STAT_Wheelie",
    "STAT_Stoppie",         "STAT_CrashScore",    "STAT_HighestSpeed", "STAT_LongestDrift",   "STAT_DamageCaused",
    "STAT_SpecialsEarned",  "STAT_BoostsUsed",    "STAT_SpecialsUsed",
};

template <int N>
float largestIndex(const uint16_t (&tally)[N]) {
    // Only a strictly larger tally moves best, so ties keep the lowest index: tallies 3, 5, 5, 0
    // give 1.
    int best = 0;
    for (int i = 1; i < N; ++i)
        if (tally[i] > tally[best]) best = i;
    // An all-zero tally has no favourite and gives -1.
    return tally[best] == 0 ? -1.0f : static_cast<float>(best);
}

}  // namespace

gaSaveGameChunkStats::gaSaveGameChunkStats() { reset(); }

void gaSaveGameChunkStats::reset() {
    // Only the values are cleared; each counter's bitWidth stays as it was.
    for (Counter& c : counters) c.value = 0.0f;
    std::memset(achievementEarned, 0, sizeof achievementEarned);
    std::memset(driverUse, 0, sizeof driverUse);
    std::memset(vehicleUse, 0, sizeof vehicleUse);
    std::memset(challengeUse, 0, sizeof challengeUse);
    std::memset(trickUse, 0, sizeof trickUse);
    achievementsSynced = 0;
    achievementsUnseen = 0;
    dirty = 1;
}

uint32_t gaSaveGameChunkStats::counterToStored(float value) {
    if (std::isnan(value) || value <= 0.0f) return 0;
    // As a float 4294967295.0f rounds to 4294967296, so every value from there up stores
    // 0xFFFFFFFF; 12.9 stores 12.
    if (value >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

void gaSaveGameChunkStats::read(gaSaveBitStream& s) {
    if (!readVersion(s)) return;
    for (Counter& c : counters) {
        // A width outside 1..32 is taken as 32; write applies the same rule, so the two read and
        // write the same number of bits.
        uint32_t width = c.bitWidth < 1 || c.bitWidth > 32 ? 32u : static_cast<uint32_t>(c.bitWidth);
        // A stored value above 16777216 may not be exact as a float and is rounded to the nearest
        // one.
        c.value = static_cast<float>(s.readBits(width));
    }
    for (uint8_t& f : achievementEarned) f = s.readBool();
    for (uint16_t& t : driverUse) t = static_cast<uint16_t>(s.readBits(16));
    for (uint16_t& t : vehicleUse) t = static_cast<uint16_t>(s.readBits(16));
    for (uint16_t& t : challengeUse) t = static_cast<uint16_t>(s.readBits(16));
    for (uint16_t& t : trickUse) t = static_cast<uint16_t>(s.readBits(16));
    // achievementsSynced is not read and keeps whatever value it had.
    achievementsUnseen = s.readBool();
}

void gaSaveGameChunkStats::write(gaSaveBitStream& s) {
    writeVersion(s);
    for (const Counter& c : counters) {
        uint32_t width = c.bitWidth < 1 || c.bitWidth > 32 ? 32u : static_cast<uint32_t>(c.bitWidth);
        s.writeBits(counterToStored(c.value), width);
    }
    for (uint8_t f : achievementEarned) s.writeBool(f);
    for (uint16_t t : driverUse) s.writeBits(t, 16);
    for (uint16_t t : vehicleUse) s.writeBits(t, 16);
    for (uint16_t t : challengeUse) s.writeBits(t, 16);
    for (uint16_t t : trickUse) s.writeBits(t, 16);
    s.writeBool(achievementsUnseen);
}

void gaSaveGameChunkStats::copyTo(gaSaveGameChunk* destination) {
    auto* d = dynamic_cast<gaSaveGameChunkStats*>(destination);
    if (!d || d == this) return;
    // Whole Counter records are copied, widths included.
    std::memcpy(d->counters, counters, sizeof counters);
    std::memcpy(d->achievementEarned, achievementEarned, sizeof achievementEarned);
    std::memcpy(d->driverUse, driverUse, sizeof driverUse);
    std::memcpy(d->vehicleUse, vehicleUse, sizeof vehicleUse);
    std::memcpy(d->challengeUse, challengeUse, sizeof challengeUse);
    std::memcpy(d->trickUse, trickUse, sizeof trickUse);
    d->achievementsUnseen = achievementsUnseen;
    d->dirty = 1;
}

const char* gaSaveGameChunkStats::getStatName(int id) {
    if (id < 0 || id >= kCounters) return kStatNames[0];
    return kStatNames[id];
}

float gaSaveGameChunkStats::getFavourite(int id) const {
    switch (id) {
        case STAT_FavDriver: return largestIndex(driverUse);
        case STAT_FavVehicle: return largestIndex(vehicleUse);
        case STAT_FavChallange: return largestIndex(challengeUse);
        case STAT_FavTrick: return largestIndex(trickUse);
        default: return -1.0f;
    }
}

int32_t gaSaveGameChunkStats::findVehicleIndex(const char* name) {
    // A null name gives 0, as does no match; the first row holding the name decides the slot.
    if (!name) return 0;
    for (const auto& row : vehicleIdsByColour)
        for (int32_t slot = 0; slot < 6; ++slot)
            if (strcasecmp(row[slot], name) == 0) return slot;
    return 0;
}
