// A passed event's score that cannot be stored is told when it is lost, once,
// not only at start-up; a score that is stored is not talked about.
#include "platform/host/online/client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace clientscore {

size_t linesWith(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace clientscore

TEST(OnlineClientScore, AScoreThatCannotBeStoredIsToldWhenItIsLost) {
    const fs::path root = fs::temp_directory_path() / ("pelmar-clientscore-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    // A file where the database's folder should be: no database can be made.
    std::ofstream(root / "blocked") << "not a folder";
    const struct {
        const char* label;
        fs::path folder;
        size_t told;
    } cases[] = {{"unusable database", root / "blocked", 1}, {"sound database", root / "sound", 0}};
    for (const auto& c : cases) {
        hostonline::Client* client = hostonline::Client::start("Player", "player");
        ASSERT_NE(client, nullptr);
        ::testing::internal::CaptureStderr();
        client->openDatabase(c.folder.string());
        const std::string atStart = ::testing::internal::GetCapturedStderr();
        uint64_t board = 0;
        if (client->store().isOpen()) ASSERT_TRUE(client->store().findBoard("LB_3", board));
        ::testing::internal::CaptureStderr();
        client->uploadLeaderboardScore(board ? board : 3, 1, 4321);
        client->runCallbacks();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(clientscore::linesWith(told, "4321"), c.told) << c.label << ": " << told;
        EXPECT_EQ(clientscore::linesWith(told, "\n"), c.told) << c.label << ": " << told;
        if (c.told) EXPECT_NE(told.find("cannot be stored"), std::string::npos) << c.label << ": " << told;
        if (c.told) EXPECT_NE(atStart, "") << c.label << ": the start-up says so too";
        hostonline::Client::shutdown();
    }
    fs::remove_all(root);
}
