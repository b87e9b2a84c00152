// A local online service in its own temporary save folder: the client started for a
// player, the database seeded by the test, and the leaderboard service on top.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/online/client.h"
#include "platform/host/online/faults.h"
#include "platform/win/online/network.h"

struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelmar-online-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path = made;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

struct OnlineWorld {
    TempFolder folder;
    hostonline::Client* client = nullptr;
    wsNetworkLeaderboard* service = nullptr;

    explicit OnlineWorld(const char* persona = "Racer", const char* account = "racer") {
        hostonline::faults() = {};
        client = hostonline::Client::start(persona, account);
    }
    ~OnlineWorld() {
        delete wsNetwork::instance();
        delete wsNetworkLeaderboard::instance();
        hostonline::Client::shutdown();
        hostonline::faults() = {};
    }
    // A database of its own, written before the service starts.
    hostonline::Store& seed() {
        if (!seedStore.isOpen()) seedStore.open(folder.path + "/" + hostonline::kDatabaseName);
        return seedStore;
    }
    uint64_t board(int number) {
        uint64_t handle = 0;
        seed().findBoard("LB_" + std::to_string(number), handle);
        return handle;
    }
    // Starts the statistics and delivers the statistics notice.
    bool start() {
        seedStore.close();
        wsNetwork::create();
        service = wsNetworkLeaderboard::instance();
        bool ok = service->initStatistics(folder.path.c_str());
        pump();
        return ok;
    }
    void pump(int frames = 1) {
        for (int i = 0; i < frames; ++i) runOnlineCallbacks();
    }

    hostonline::Store seedStore;
};
