// The engine's entry point to the online service and the network: the leaderboard
// service, the sign-in service, HTTP requests and sockets are reached through it.
#pragma once
#include "engine/core/singleton.h"

class elNetworkOnline;
class elNetworkLeaderboard;
class elNetworkHTTP;
class elSocket;

class elNetwork : public elSingleton<elNetwork> {
public:
    static elNetwork* instance() { return elSingleton<elNetwork>::instance(); }

    virtual ~elNetwork() = default;
    // Told by the front-end and race loaders when they load and unload a level.
    virtual void onLoad() = 0;
    virtual void onUnload() = 0;
    // The sign-in face of the leaderboard service, or null when there is none.
    virtual elNetworkOnline* getOnline() = 0;
    // The leaderboard service, or null when there is none.
    virtual elNetworkLeaderboard* getLeaderboard() = 0;
    virtual elNetworkHTTP* getHTTP() = 0;
    // Kind 0 gives a new TCP socket owned by the caller; any other kind gives null.
    virtual elSocket* createSocket(int kind) = 0;

protected:
    elNetwork() : elSingleton<elNetwork>(this) {}
};
