#include "platform/win/online/network.h"

#include <cstring>

#include "engine/core/system.h"

char g_onlineDisplayName[129] = {};

bool startOnlineClient() {
    // The player's name comes from the system until the local service provides one.
    const char* name = "Player";
    if (elSystem* system = elSystem::instance()) name = system->getUserName();
    std::strncpy(g_onlineDisplayName, name, sizeof g_onlineDisplayName - 1);
    g_onlineDisplayName[sizeof g_onlineDisplayName - 1] = '\0';
    return true;
}

void runOnlineCallbacks() {}

void shutdownOnlineClient() {}

bool wsNetworkLeaderboard::initOnlineStatistics() {
    statisticsRequested = true;
    failed = false;
    return true;
}

void wsNetworkLeaderboard::resetAllStatistics() {}

void wsNetworkLeaderboard::pollLeaderboardRequest() {
    if (requestOutstanding) requestOutstanding = false;
}

wsNetwork* wsNetwork::create() {
    if (!s_self) new wsNetwork();
    return s_self;
}

wsNetwork::wsNetwork() : elSingleton<elNetwork>(this) { s_self = this; }

wsNetwork::~wsNetwork() {
    if (s_self == this) s_self = nullptr;
}
