// The real binary, headless, with a fixed frame time and the throttle held, runs the
// first leaderboard's event: its results screen posts the score to the local
// online service, the leaderboard page reads it back as the player's own row,
// and the entry stays in "online.sqlite" in the save folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class onlineScore : public e2e::runFolderTest {
protected:
    onlineScore() : runFolderTest("onlinescore") {}
};

// Every stored score of a board, by board name.
std::vector<long long> boardScores(const std::string& database, const char* board) {
    std::vector<long long> scores;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return scores;
    }
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT e.score FROM entries e JOIN boards b ON b.id = e.board_id WHERE b.name = ?1";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, board, -1, SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) scores.push_back(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return scores;
}

TEST_F(onlineScore, ASampleRaceScoreReachesItsBoardAndThePageReadsItBack) {
    // Three steps of 1/60 s to each drawn frame: the run to the results spends
    // most of its time drawing.
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_PAD_SCRIPT=" + e2e::padScript("full_throttle.pad"),
                        "PELMAR_EVENT=g1_event"});
    ASSERT_TRUE(game.waitFor("pelmar: results leaderboard own row", 280)) << game.output;
    ASSERT_TRUE(game.waitFor(" raw ", 10)) << game.output;
    EXPECT_NE(std::string::npos, game.output.find("pelmar: results shown passed")) << game.output;
    // "pelmar: results leaderboard own row rank <rank> score <text> raw <score>"
    const std::string mark = "pelmar: results leaderboard own row rank ";
    const size_t at = game.output.find(mark);
    const size_t end = game.output.find('\n', at);
    const std::string line = game.output.substr(at + mark.size(), end - at - mark.size());
    const std::string rank = line.substr(0, line.find(' '));
    const size_t rawAt = line.rfind(" raw ");
    ASSERT_NE(std::string::npos, rawAt) << line;
    const std::string shown = line.substr(line.find(" score ") + 7, rawAt - line.find(" score ") - 7);
    const double raw = std::strtod(line.c_str() + rawAt + 5, nullptr);
    // The only entry of a new board: rank 1, with the posted score.
    EXPECT_EQ("1", rank);
    EXPECT_FALSE(shown.empty());
    EXPECT_GT(raw, 0.0);
    EXPECT_EQ(0, game.closeAndWait());

    const std::vector<long long> scores = boardScores(work + "/data/Pelmar/Pelmar/online.sqlite", "LB_1");
    ASSERT_EQ(1u, scores.size());
    // The service keeps thousandths; the page gives them back as a float.
    EXPECT_NEAR(raw, double(scores[0]) / 1000.0, 0.002);
    EXPECT_TRUE(boardScores(work + "/data/Pelmar/Pelmar/online.sqlite", "LB_2").empty());
}

}  // namespace
