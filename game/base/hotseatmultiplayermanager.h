// Hot-seat play: two to four people take turns at one event on one machine, each on a
// controller. The manager keeps the four seats with their names and results, whose
// turn it is, and sorts the seats for the results screen.
#pragma once
#include <cstdint>
#include <vector>

#include "game/base/singleton.h"

class gaHotSeatMultiplayerManager : public gaSingleton<gaHotSeatMultiplayerManager> {
public:
    static constexpr const char* kSingletonName = "gaHotSeatMultiplayerManager";
    static constexpr int32_t kSeats = 4;
    // Characters of a seat name, without the terminator.
    static constexpr int32_t kNameLength = 16;

    struct Seat {
        char name[kNameLength + 1] = {};
        uint8_t finished = 0;
        float result = 0.0f;
        int32_t pad = 0;
    };

    gaHotSeatMultiplayerManager();

    // Two players, not active, turn 0, the default seats.
    void reset();
    // Turn 0 and the default seats; the player count and the active flag stay.
    void restartRound();
    void clearResults();
    // Starts a match (2..4 players; another count keeps the previous one).
    void start(int32_t players);
    // The seat of a controller among the four seats; null for a pad of 4 or more.
    Seat* findByPad(int32_t pad);
    // Stable sorts: unfinished seats last by pad, finished ones by result.
    void sortHighestFirst();
    void sortLowestFirst();

    // The localised "HotseatDefault" text (the start-up installs the string manager's
    // lookup); null while there is none.
    static inline const char* (*lookupDefaultName)() = nullptr;
    // The default name with its one integer placeholder replaced by the seat number;
    // the text is never used as a format. Cut to the seat's length.
    static void defaultName(const char* text, int32_t number, char (&out)[kNameLength + 1]);
    // Copies a name cut to the seat's length without splitting a UTF-8 character.
    static void copyName(const char* text, char (&out)[kNameLength + 1]);

    std::vector<Seat> seats;
    uint8_t playerCount = 2;
    uint8_t active = 0;
    uint8_t currentTurn = 0;
    uint8_t restoreSaving = 0;

private:
    void buildDefaultSeats();
};
