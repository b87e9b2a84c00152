// Failures the local online service produces on demand, so that every path the game
// takes when the service misbehaves can be run. Set by tests or from the environment
// variable PELMAR_ONLINE_FAULTS, a comma-separated list of:
//   no-client      the client cannot start
//   no-interfaces  the client starts but offers no interfaces
//   refuse-stats   the request for the player's statistics is refused
//   stats-not-ok   the statistics notice reports a failure
//   other-game     the statistics notice carries another game's id
//   no-board       no leaderboard is found
//   refuse-upload  score uploads are refused
//   io             every call result reports an I/O failure
//   store-fail=K   the next K stores of the statistics fail
#pragma once
#include <cstdint>
#include <string_view>

namespace hostonline {

struct Faults {
    bool clientCannotStart = false;
    bool interfacesAbsent = false;
    bool requestRefused = false;
    bool noticeNotOk = false;
    bool otherGameId = false;
    bool boardMissing = false;
    bool uploadRefused = false;
    bool ioFailure = false;
    int32_t storeFailures = 0;  // stores still to fail
};

// The switches in force (process-wide).
Faults& faults();
// Replaces the switches with those the text names; unknown words are ignored and
// counted in the result.
int parseFaults(std::string_view text, Faults& out);
// Reads PELMAR_ONLINE_FAULTS into faults() when it is set.
void loadFaultsFromEnvironment();

}  // namespace hostonline
