#pragma once
// The one list of the race's players: at level load it creates a local player
// for every human record of the event set-up; every frame it updates the
// players, keeps the distances between them and sorts the ranking; at each
// race start it re-sorts the lists by player index and resets every player.
#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "game/base/singleton.h"

class gaPlayerBase;
class gaPlayerGhost;
class gaPlayerLocal;
class gaVehiclePhys;

class gaPlayerList : public gaSingleton<gaPlayerList> {
public:
    static constexpr const char* kSingletonName = "gaPlayerList";
    static constexpr int32_t kMaxPlayers = 8;
    static constexpr int32_t kMaxGhosts = 10;
    static constexpr int32_t kMaxPads = 4;

    gaPlayerList();
    ~gaPlayerList();
    gaPlayerList(const gaPlayerList&) = delete;
    gaPlayerList& operator=(const gaPlayerList&) = delete;

    // Creates the race's players from the event set-up. At most eight players
    // are built; records past that, records with a pad outside 0..3 and ghost
    // requests past ten are skipped with a trace.
    void buildPlayers();
    void createVehicles();
    void update(float dt);
    void resetForRace();
    gaPlayerBase* findByVehicle(const gaVehiclePhys* vehicle) const;
    void applyExplosion(const elVec3& centre, float innerRadius, float outerRadius, float strength);
    gaPlayerLocal* addLocalPlayer();
    // A ghost player with that number (0..9); null past ten ghosts or eight players.
    gaPlayerGhost* addGhostPlayer(int32_t number);
    // Before a new attempt each test ghost takes a copy of the first local player's
    // last recording, so the player races the run just driven; the local player's
    // next recording then cannot change it. Answers how many ghosts took one.
    int32_t handRecordingToTestGhosts();
    // The vehicle the ghosts take: the first local player's, else "qmx".
    const char* ghostVehicleId() const;
    // Sorts `ranking` (stable) and writes every moved player's rank.
    void sortRanking();

    std::vector<gaPlayerBase*> allPlayers;
    std::vector<gaPlayerBase*> ranking;
    std::vector<gaPlayerBase*> playersCopy;
    std::vector<gaPlayerLocal*> localPlayersByPad;
    std::vector<gaPlayerLocal*> localPlayers;
    std::vector<gaPlayerBase*> ghostPlayers;
    gaPlayerBase* ghostByNumber[kMaxGhosts] = {};
    int32_t localCount = 0;
    float distance[kMaxPlayers][kMaxPlayers] = {};
    float distanceSquared[kMaxPlayers][kMaxPlayers] = {};
    int32_t leaderIndex = -1;
    int32_t testGhostCount = 0;
    int32_t aiGhostCount = 0;
    // Ghost players asked for but not built (past ten ghosts or eight players).
    int32_t ghostsSkipped = 0;
};

// A ranks before B (see sortRanking).
bool gaRanksBefore(const gaPlayerBase& a, const gaPlayerBase& b);
