// The online-service client and the network objects of this platform. Until the local
// service exists the client starts, answers the player's name from the system and
// delivers no callbacks.
#pragma once
#include <cstdint>

#include "engine/core/singleton.h"
#include "engine/online/network.h"

// The player's display name, at most 128 characters and a terminator.
extern char g_onlineDisplayName[129];

// Starts the client and copies the player's name; false (after its own message) when
// the service cannot be used.
bool startOnlineClient();
// Runs the client's pending callbacks; once a frame.
void runOnlineCallbacks();
void shutdownOnlineClient();

class wsNetworkLeaderboard {
public:
    // Registers the callbacks and asks for the player's statistics; false marks the
    // service failed.
    bool initOnlineStatistics();
    void resetAllStatistics();
    // When a request is outstanding, asks it whether it completed and clears the flag
    // once it did.
    void pollLeaderboardRequest();

    bool requestOutstanding = false;
    bool failed = false;
    bool statisticsRequested = false;
};

class wsNetwork : public elNetwork, public elSingleton<elNetwork> {
public:
    // Makes the network singleton and its leaderboard service when missing.
    static wsNetwork* create();
    static wsNetwork* instance() { return s_self; }

    wsNetwork();
    ~wsNetwork() override;

    wsNetworkLeaderboard leaderboard;

private:
    static inline wsNetwork* s_self = nullptr;
};
