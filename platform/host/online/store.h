// The local online service's database: users and their friends, achievements and who
// unlocked them, leaderboards and their entries. Every statement is prepared once with
// its parameters bound at each use; no text from the data or the caller becomes SQL.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hostonline {

constexpr const char* kDatabaseName = "online.sqlite";
constexpr int32_t kSeedAchievements = 50;  // "Achievement_0".."Achievement_49"
constexpr int32_t kSeedBoards = 72;        // "LB_1".."LB_72"

// Test hook: the next `times` opens fail with the SQLite result `code` where the
// statements are prepared, as a statement this library refuses would.
void injectOpenFailure(int code, int times);

class Store {
public:
    struct Friend {
        uint64_t id = 0;
        std::string name;
        int32_t state = 0;  // 0 offline
    };
    struct Entry {
        uint64_t user = 0;
        int32_t rank = 0;  // 1-based global rank
        int32_t score = 0;
        std::string name;
    };

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when missing) the database at path, makes the tables and adds the
    // game's achievements and boards when absent. A damaged database (not a database,
    // malformed, failing its quick check, of another layout, holding tables but none of
    // the game's, or a folder at its name)
    // is named once on stderr with its cause, renamed to the first free name of
    // "<path>.damaged", "<path>.damaged.2", ... beside it (with its journal files, all
    // or nothing even under a kill; nothing is deleted or overwritten) and a fresh one
    // is made in its place; when the fresh one cannot be used either, the damaged file
    // is put back and that is said. A move that a kill cut short is finished first.
    // Any other failure leaves the file where it is. False when no database can be
    // used; the reason is on stderr.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    bool putUser(uint64_t id, const std::string& name, int32_t state = 1);
    bool userName(uint64_t id, std::string& name);
    bool addFriend(uint64_t user, uint64_t friendId, int32_t ordinal);
    // The user's friends in ordinal order, at most cap of them.
    bool friends(uint64_t user, size_t cap, std::vector<Friend>& out);

    bool addAchievement(int32_t ordinal, const std::string& name, const std::string& displayName,
                        const std::string& description);
    // exists is false when the service knows no such achievement.
    bool achievement(uint64_t user, const std::string& name, bool& exists, bool& achieved);
    // key "name" or "desc"; empty when unknown.
    bool achievementAttribute(const std::string& name, const std::string& key, std::string& out);
    bool unlock(uint64_t user, const std::vector<std::string>& names);
    bool resetAchievements(uint64_t user);

    // The board's handle (its row id), 0 when there is no such board.
    bool findBoard(const std::string& name, uint64_t& handle);
    bool addBoard(const std::string& name, bool lowerIsBetter, uint64_t& handle);
    // method 1 keeps the better score, 2 replaces it. Equal scores rank by who got there first.
    bool upload(uint64_t board, uint64_t user, int method, int32_t score, bool& changed);
    // Entries of global ranks first..first+count-1 (first counts from 1).
    bool globalEntries(uint64_t board, int32_t first, int32_t count, std::vector<Entry>& out);
    // The user's own entry, when there is one.
    bool userEntry(uint64_t board, uint64_t user, std::vector<Entry>& out);
    // The entries of the user and the user's friends, best first, at most cap of them.
    bool friendEntries(uint64_t board, uint64_t user, int32_t cap, std::vector<Entry>& out);

    // Runs a batch inside one transaction (the seeder's bulk writes).
    bool begin();
    bool commit();

private:
    enum Statement {
        kPutUser, kUserName, kAddFriend, kFriends, kAddAchievement, kAchievement, kAttributeName,
        kAttributeDesc, kUnlock, kResetAchievements, kFindBoard, kAddBoard, kBoardOrder, kUpload,
        kGlobal, kUserEntry, kFriendEntries, kBegin, kCommit, kStatementCount
    };
    // One attempt at open; on failure the cause, and whether it lies in the file
    // itself (rather than in the system: no room, no rights, locked).
    bool openOnce(const std::string& path, std::string& cause, bool& damaged);
    sqlite3_stmt* prepared(Statement which);
    bool boardLowerIsBetter(uint64_t board, bool& lower);
    bool readEntries(sqlite3_stmt* statement, int32_t firstRank, std::vector<Entry>& out);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statements[kStatementCount] = {};
    std::unordered_map<uint64_t, bool> m_boardOrder;  // board -> lower is better
    int64_t m_nextSeq = 1;
};

}  // namespace hostonline
