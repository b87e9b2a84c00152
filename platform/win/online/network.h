// The network objects of this platform and the online-service client's start, pump and
// shutdown. The client is the local online service (platform/host/online).
#pragma once
#include <cstdint>

#include "engine/online/http.h"
#include "engine/online/network.h"
#include "platform/win/online/leaderboard.h"

// The player's display name, at most 128 characters and a terminator.
extern char g_onlineDisplayName[129];

// Starts the client and copies the player's name; false, after a message box titled
// with the game's title, when the client cannot start.
bool startOnlineClient(const char* title);
// Delivers the client's pending notices and call results; once a frame.
void runOnlineCallbacks();
void shutdownOnlineClient();

// HTTP requests: none on this platform.
class wsNetworkHTTP : public elNetworkHTTP {
public:
    elNetworkLeaderboard::TransactionPtr& request(elNetworkLeaderboard::TransactionPtr& out, const char*, const char*,
                                                  int, int) override {
        out.reset();
        return out;
    }
};

class wsNetwork : public elNetwork {
public:
    // Makes the network singleton, the leaderboard service and the HTTP object when
    // missing.
    static wsNetwork* create();
    static wsNetwork* instance() { return s_self; }

    wsNetwork();
    ~wsNetwork() override;

    void onLoad() override {}
    void onUnload() override {}
    elNetworkOnline* getOnline() override { return wsNetworkLeaderboard::instance(); }
    elNetworkLeaderboard* getLeaderboard() override { return wsNetworkLeaderboard::instance(); }
    elNetworkHTTP* getHTTP() override { return s_http; }
    elSocket* createSocket(int kind) override;

    int32_t field = 0;

private:
    static inline wsNetwork* s_self = nullptr;
    static inline wsNetworkHTTP* s_http = nullptr;
};
