/*
 * Seeds one local online-service database per fixture name. writeFixture removes any old database
 * file, opens a Store, and adds the account's user inside a transaction. It then adds the boards'
 * entries, friends or achievements that the name selects and commits. writeFixtures repeats this
 * for each name in fixtureNames, each in its own subfolder.
 */
#include "tools/onlineseeder.h"

#include <filesystem>
#include <system_error>

#include "platform/host/online/client.h"
#include "platform/host/online/store.h"

namespace onlineseeder {

namespace {

using hostonline::Store;

// Adds the user, then uploads the score. The changed result is discarded, and either step failing
// returns false.
bool addEntry(Store& store, uint64_t board, uint64_t user, const std::string& name, int32_t score) {
    bool changed = false;
    return store.putUser(user, name) && store.upload(board, user, 1, score, changed);
}

// Looks up the board named "LB_<number>". The handle stays 0 when findBoard reports nothing.
uint64_t boardHandle(Store& store, int number) {
    uint64_t handle = 0;
    store.findBoard("LB_" + std::to_string(number), handle);
    return handle;
}

}  // namespace

const std::vector<std::string>& fixtureNames() {
    static const std::vector<std::string> names = {
        "empty", "achievements-earned", "board-eleven-with-user", "board-eleven-without-user",
        "friends-fourteen", "awkward-names", "achievements-300"};
    return names;
}

bool writeFixture(const std::string& name, const std::string& folder, const std::string& account) {
    std::error_code error;
    // Errors here are not checked; a folder that cannot be used surfaces as store.open failing.
    std::filesystem::create_directories(folder, error);
    std::string path = folder + "/" + hostonline::kDatabaseName;
    // Removing the old file keeps rows from an earlier run out of the fixture.
    std::filesystem::remove(path, error);
    Store store;
    if (!store.open(path)) return false;
    const uint64_t me = hostonline::userIdForAccount(account);
    // Steps chain through ok with &&, so after a failure the later steps are skipped, while commit
    // below still runs.
    bool ok = store.begin() && store.putUser(me, account);
    if (name == "empty") {
        // The game's achievements and boards only.
    } else if (name == "achievements-earned") {
        ok = ok && store.unlock(me, {"Achievement_0", "Achievement_5", "Achievement_30", "Achievement_49"});
    } else if (name == "board-eleven-with-user" || name == "board-eleven-without-user") {
        uint64_t board = boardHandle(store, 1);
        // The eleven rivals score 50000 down to 40000 in steps of 1000. The user's 45500 then
        // falls between rival4 (46000) and rival5 (45000).
        for (int i = 0; ok && i < 11; ++i) ok = addEntry(store, board, 2000 + i, "rival" + std::to_string(i), 50000 - 1000 * i);
        if (name == "board-eleven-with-user") {
            bool changed = false;
            ok = ok && store.upload(board, me, 1, 45500, changed);
        }
    } else if (name == "friends-fourteen") {
        uint64_t board = boardHandle(store, 1);
        for (int i = 0; ok && i < 14; ++i) {
            // Friend i scores 1000 × (i + 1), from 1000 to 14000, and is added with i as the third
            // argument.
            ok = addEntry(store, board, 3000 + i, "friend" + std::to_string(i), 1000 * (i + 1)) &&
                 store.addFriend(me, 3000 + i, i);
        }
    } else if (name == "awkward-names") {
        uint64_t board = boardHandle(store, 2);
        // The explicit lengths keep the control characters and the bytes after the embedded NUL in
        // the names. The others test quotes with SQL text and a 300-character name.
        ok = ok && addEntry(store, board, 4000, "O'Brien\"; DROP TABLE entries;--", 3000) &&
             addEntry(store, board, 4001, std::string("bell\a tab\t nl\n esc\x1b", 20), 2000) &&
             addEntry(store, board, 4002, std::string(300, 'W'), 1000) &&
             addEntry(store, board, 4003, std::string("nul\0inside", 10), 500) &&
             store.addFriend(me, 4000, 0) && store.addFriend(me, 4002, 1);
    } else if (name == "achievements-300") {
        // Adds 250 achievements, numbered 50 to 299.
        for (int i = 50; ok && i < 300; ++i)
            ok = store.addAchievement(i, "Achievement_" + std::to_string(i), "extra", "beyond the game's fifty");
    } else {
        // An unknown name still commits the database holding the user, but reports failure.
        ok = false;
    }
    // commit is evaluated first, so it runs even when ok is false.
    return store.commit() && ok;
}

bool writeFixtures(const std::string& folder, const std::string& account) {
    bool ok = true;
    // The call comes before && ok, so every fixture is written even after one fails.
    for (const std::string& name : fixtureNames()) ok = writeFixture(name, folder + "/" + name, account) && ok;
    return ok;
}

}  // namespace onlineseeder
