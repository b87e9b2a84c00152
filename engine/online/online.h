// The sign-in and friends interface of platforms that have one. Platforms without
// such a service answer with fixed values and copy their friends list.
#pragma once
#include <cstdint>
#include <vector>

// One friend: 1-based ordinal, the display name cut to 11 bytes, online flag.
struct elNetworkFriend {
    int32_t ordinal = 0;
    char name[12] = {};
    uint8_t online = 0;
};

// An entry of a platform leaderboard request (280 bytes): word 0 user id, word 1 rank,
// word 2 score in thousandths, word 5 name length; the name from byte 24.
struct elNetworkPlatformEntry {
    uint32_t words[6] = {};
    char name[256] = {};
};
static_assert(sizeof(elNetworkPlatformEntry) == 280);

class elNetworkOnline {
public:
    virtual ~elNetworkOnline() = default;
    virtual int getErrorCode() = 0;
    virtual uint64_t getLocalUserId() = 0;
    virtual void getFriends(std::vector<elNetworkFriend>& out) = 0;
    virtual bool isAvailable() = 0;
    virtual bool isReady() = 0;
    virtual bool getEntries(std::vector<elNetworkPlatformEntry>& out) = 0;
    virtual void startRequest(int32_t word0, void* word1, int32_t word2) = 0;

    // A connection attempt to the online service and its outcome. The error object
    // is opaque to the game: it is only handed back to showConnectionError.
    virtual bool isConnecting() = 0;
    virtual bool hasConnected() = 0;
    virtual void* getConnectionError() = 0;
    virtual void cancelConnecting() = 0;
    virtual void showConnectionError(void* error) = 0;
};
