/*
 * Starts, pumps and shuts down the online-service client and builds the network objects.
 * startOnlineClient starts the client under the engine's user name and an ASCII-only account name,
 * then copies the client's persona name into g_onlineDisplayName. wsNetwork::create makes the
 * network singleton, the leaderboard service and the HTTP object.
 */
#include "platform/win/online/network.h"

#include <cstring>
#include <string>

#include "engine/core/system.h"
#include "platform/host/online/client.h"
#include "platform/host/online/faults.h"
#include "platform/host/os/messagebox.h"
#include "platform/host/os/userinfo.h"
#include "platform/win/online/sockettcp.h"

char g_onlineDisplayName[129] = {};

namespace {

// Each UTF-16 unit of 0x80 or above becomes '?', so "Zoë" gives "Zo?"; the name is empty when the
// query fails.
std::string accountName() {
    std::u16string wide;
    std::string name;
    if (host::queryAccountName(wide))
        for (char16_t c : wide) name += c < 0x80 ? static_cast<char>(c) : '?';
    return name;
}

}  // namespace

bool startOnlineClient(const char* title) {
    hostonline::loadFaultsFromEnvironment();
    // The persona is the system's name of the user.
    const char* persona = "Player";
    if (elSystem* system = elSystem::instance()) persona = system->getUserName();
    hostonline::Client* client = hostonline::Client::start(persona ? persona : "", accountName());
    if (!client) {
        host::showMessageBox("Steam must be running to play this game (SteamAPI_Init() failed).\n", title ? title : "",
                             host::MessageBoxIcon::Error);
        return false;
    }
    std::strncpy(g_onlineDisplayName, client->personaName().c_str(), sizeof g_onlineDisplayName - 1);
    // strncpy leaves no terminator when the name has 128 or more characters, so one is written
    // here.
    g_onlineDisplayName[sizeof g_onlineDisplayName - 1] = '\0';
    return true;
}

void runOnlineCallbacks() {
    if (hostonline::Client* client = hostonline::Client::instance()) client->runCallbacks();
}

void shutdownOnlineClient() { hostonline::Client::shutdown(); }

wsNetwork* wsNetwork::create() {
    if (!s_self) new wsNetwork();
    wsNetworkLeaderboard::create();
    if (!s_http) s_http = new wsNetworkHTTP();
    return s_self;
}

// Registering here is what lets create drop the pointer that new returns.
wsNetwork::wsNetwork() { s_self = this; }

wsNetwork::~wsNetwork() {
    if (s_self == this) s_self = nullptr;
}

elSocket* wsNetwork::createSocket(int kind) {
    if (kind != 0) return nullptr;
    return new wsSocketTCP();
}
