#include "game/save/savegame.h"

#include <cstring>

namespace {
uint32_t hashName(const char* text) {
    // FNV-1a over the lower-cased name.
    uint32_t h = 2166136261u;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return h;
}
}  // namespace

int32_t gaSaveGameChunkProgression::sumEventGradePoints() const {
    int32_t sum = 0;
    for (const EventRecord& e : events) {
        const int32_t grade = (e.stateGrade >> 4) & 7;
        sum += grade == 0 ? 0 : grade == 1 ? 1 : grade <= 3 ? 2 : 3;
    }
    return sum;
}

void gaSaveGameChunkProgression::countCollectedTokens(int32_t& tokens, int32_t& secretTokens) const {
    tokens = 0;
    secretTokens = 0;
    for (const std::vector<PickupRecord>& list : pickups)
        for (const PickupRecord& p : list) {
            if (!p.collected) continue;
            ++tokens;
            if (p.secret) ++secretTokens;
        }
}

gaSaveGameChunkProgression::PickupRecord* gaSaveGameChunkProgression::collectPickup(const char* name, int32_t colour,
                                                                                    int32_t kind) {
    if (!name || !name[0] || colour < 0 || colour > 3) return nullptr;
    std::vector<PickupRecord>& list = pickups[colour];
    const elName token(name);
    for (PickupRecord& p : list)
        if (p.name == token) return &p;
    if (list.size() >= kPickupsPerColour) return nullptr;
    PickupRecord record;
    record.name = token;
    record.secret = kind != 0 ? 1 : 0;
    record.nameHash = hashName(name);
    list.push_back(record);
    changed = 1;
    return &list.back();
}

bool gaSaveGameChunkProgression::markCollected(const char* name, int32_t colour) {
    PickupRecord* record = collectPickup(name, colour, 0);
    if (!record) return false;
    if (!record->collected) {
        record->collected = 1;
        changed = 1;
    }
    return true;
}

float gaSaveGameChunkStats::get(const char* key) const {
    auto it = values.find(key ? key : "");
    return it == values.end() ? 0.0f : it->second;
}

void gaSaveGameChunkStats::set(const char* key, float value) {
    if (!key) return;
    auto it = values.find(key);
    if (it != values.end() && it->second == value) return;
    values[key] = value;
    changed = 1;
}

bool gaSaveGameChunkHighScores::insertScore(int32_t eventIndex, float value, float second, bool lowerIsBetter,
                                            uint8_t flag) {
    std::vector<Entry>& list = events[eventIndex];
    if (list.size() < static_cast<size_t>(kEntries)) list.resize(kEntries);
    for (int32_t i = 0; i < kEntries; ++i) {
        const Entry& e = list[i];
        const bool beats = e.value == -1.0f || (lowerIsBetter ? value <= e.value : value >= e.value);
        if (!beats) continue;
        for (int32_t j = kEntries - 1; j > i; --j) list[j] = list[j - 1];
        list[i] = Entry{value, second, flag};
        changed = 1;
        return true;
    }
    return false;
}

float gaSaveGameChunkHighScores::best(int32_t eventIndex) const {
    auto it = events.find(eventIndex);
    return it == events.end() || it->second.empty() ? -1.0f : it->second[0].value;
}
