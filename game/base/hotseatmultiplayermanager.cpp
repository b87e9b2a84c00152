/*
 * Keeps the hot-seat seats: the constructor and reset build four default seats named from the
 * system user name and the localised default text, start clears the results and sets the player
 * count, and the two sorts order the seats for the results screen by finish state and result. Each
 * seat carries its controller pad, so after a sort it is findByPad, not the seat index, that finds
 * a player's seat.
 */
#include "game/base/hotseatmultiplayermanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/system.h"

namespace {

// The text shown when no string tables are loaded.
constexpr const char* kFallbackName = "Player %d";

// The byte length of the longest prefix of text holding whole UTF-8 characters and
// at most `limit` bytes.
size_t wholeCharacters(const char* text, size_t limit) {
    const size_t length = std::strlen(text);
    if (length <= limit) return length;
    // The byte at index limit is the first byte left out; if it is a continuation byte the cut
    // falls inside a character. Example: limit 16 with a two-byte character in bytes 15 and 16
    // steps back to 15 and keeps 15 bytes.
    size_t cut = limit;
    // Step back over continuation bytes to the start of the character that is cut.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    return cut;
}

template <class Better>
void sortSeats(std::vector<gaHotSeatMultiplayerManager::Seat>& seats, Better better) {
    // Unfinished seats keep pad order among themselves and finished seats come before them; equal
    // results keep their earlier order because the sort is stable.
    std::stable_sort(seats.begin(), seats.end(), [&](const auto& a, const auto& b) {
        if (!a.finished && !b.finished) return a.pad < b.pad;
        if (a.finished != b.finished) return a.finished > b.finished;
        return better(a.result, b.result);
    });
}

}  // namespace

gaHotSeatMultiplayerManager::gaHotSeatMultiplayerManager() {
    seats.reserve(kSeats);
    reset();
}

void gaHotSeatMultiplayerManager::copyName(const char* text, char (&out)[kNameLength + 1]) {
    const size_t n = wholeCharacters(text ? text : "", kNameLength);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void gaHotSeatMultiplayerManager::defaultName(const char* text, int32_t number, char (&out)[kNameLength + 1]) {
    const std::string source = text ? text : "";
    std::string name;
    bool replaced = false;
    for (size_t i = 0; i < source.size(); ++i) {
        // Only the first %d, %i or %u becomes the number; later placeholders, other % sequences
        // and a trailing % are copied as written, so "Player %d" with 3 gives "Player 3".
        if (!replaced && source[i] == '%' && i + 1 < source.size() &&
            (source[i + 1] == 'd' || source[i + 1] == 'i' || source[i + 1] == 'u')) {
            name += std::to_string(number);
            replaced = true;
            ++i;
        } else {
            name += source[i];
        }
    }
    copyName(name.c_str(), out);
}

void gaHotSeatMultiplayerManager::buildDefaultSeats() {
    seats.clear();
    elSystem* system = elSystem::instance();
    const char* user = system ? system->getUserName() : nullptr;
    const char* text = lookupDefaultName ? lookupDefaultName() : nullptr;
    for (int32_t i = 0; i < kSeats; ++i) {
        Seat seat;
        seat.pad = i;
        // Seat 0 takes the system user name when there is a non-empty one; every other seat, and
        // seat 0 without one, is numbered from 1.
        if (i == 0 && user && *user)
            copyName(user, seat.name);
        else
            defaultName(text ? text : kFallbackName, i + 1, seat.name);
        seats.push_back(seat);
    }
}

void gaHotSeatMultiplayerManager::reset() {
    playerCount = 2;
    active = 0;
    currentTurn = 0;
    buildDefaultSeats();
}

void gaHotSeatMultiplayerManager::restartRound() {
    currentTurn = 0;
    buildDefaultSeats();
}

void gaHotSeatMultiplayerManager::clearResults() {
    for (Seat& seat : seats) {
        seat.finished = 0;
        seat.result = 0.0f;
    }
}

void gaHotSeatMultiplayerManager::start(int32_t players) {
    clearResults();
    if (players >= 2 && players <= kSeats) playerCount = static_cast<uint8_t>(players);
    currentTurn = 0;
    active = 1;
}

gaHotSeatMultiplayerManager::Seat* gaHotSeatMultiplayerManager::findByPad(int32_t pad) {
    if (pad < 0 || pad >= kSeats) return nullptr;
    const size_t n = std::min<size_t>(seats.size(), kSeats);
    for (size_t i = 0; i < n; ++i)
        if (seats[i].pad == pad) return &seats[i];
    return nullptr;
}

void gaHotSeatMultiplayerManager::sortHighestFirst() {
    sortSeats(seats, [](float a, float b) { return a > b; });
}

void gaHotSeatMultiplayerManager::sortLowestFirst() {
    sortSeats(seats, [](float a, float b) { return a < b; });
}
