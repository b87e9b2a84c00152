#include "platform/host/online/store.h"

#include "platform/host/online/setaside.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hostonline {

namespace {

// Damage lies in the file itself, and only damage sets a file aside. Any other
// failure (no room, no rights, a lock, a lock race of the journal, a statement
// this library refuses, a fault in the game's own SQL) leaves a file that may
// be whole, with the player's scores in it: it stays where it is.
bool isDamage(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

// Test hook: the next injectedTimes opens fail with injectedCode where the
// statements are prepared, as if the library had refused the first one, and
// take the failure path a real refusal takes.
std::atomic<int> injectedCode{0};
std::atomic<int> injectedTimes{0};

bool takeInjectedFailure(int& code) {
    int left = injectedTimes.load();
    while (left > 0)
        if (injectedTimes.compare_exchange_weak(left, left - 1)) {
            code = injectedCode.load();
            return true;
        }
    return false;
}

// The schema. An entry's order key is the score, negated on boards where higher is
// better, so that every board ranks by (key, seq) ascending through one index.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT NOT NULL, state INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE IF NOT EXISTS friends(user_id INTEGER NOT NULL, friend_id INTEGER NOT NULL, ordinal INTEGER NOT NULL,"
    " PRIMARY KEY(user_id, friend_id));"
    "CREATE TABLE IF NOT EXISTS achievements(ordinal INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " display_name TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS unlocked(user_id INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY(user_id, name));"
    "CREATE TABLE IF NOT EXISTS boards(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " lower_is_better INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS entries(board_id INTEGER NOT NULL, user_id INTEGER NOT NULL, score INTEGER NOT NULL,"
    " key INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(board_id, user_id));"
    "CREATE INDEX IF NOT EXISTS entries_rank ON entries(board_id, key, seq);";

// The global rank of entry e: one more than the entries ahead of it.
#define PELMAR_RANK_OF_E                                                                        \
    "(SELECT COUNT(*) FROM entries o WHERE o.board_id = e.board_id AND (o.key < e.key OR"      \
    " (o.key = e.key AND o.seq < e.seq))) + 1"

constexpr const char* kStatementText[] = {
    /* kPutUser */ "INSERT INTO users(id, name, state) VALUES(?1, ?2, ?3)"
                   " ON CONFLICT(id) DO UPDATE SET name = excluded.name, state = excluded.state",
    /* kUserName */ "SELECT name FROM users WHERE id = ?1",
    /* kAddFriend */ "INSERT OR REPLACE INTO friends(user_id, friend_id, ordinal) VALUES(?1, ?2, ?3)",
    /* kFriends */ "SELECT f.friend_id, COALESCE(u.name, ''), COALESCE(u.state, 0) FROM friends f"
                   " LEFT JOIN users u ON u.id = f.friend_id WHERE f.user_id = ?1 ORDER BY f.ordinal LIMIT ?2",
    /* kAddAchievement */ "INSERT OR IGNORE INTO achievements(ordinal, name, display_name, description)"
                          " VALUES(?1, ?2, ?3, ?4)",
    /* kAchievement */ "SELECT EXISTS(SELECT 1 FROM unlocked WHERE user_id = ?1 AND name = a.name)"
                       " FROM achievements a WHERE a.name = ?2",
    /* kAttributeName */ "SELECT display_name FROM achievements WHERE name = ?1",
    /* kAttributeDesc */ "SELECT description FROM achievements WHERE name = ?1",
    /* kUnlock */ "INSERT OR IGNORE INTO unlocked(user_id, name) VALUES(?1, ?2)",
    /* kResetAchievements */ "DELETE FROM unlocked WHERE user_id = ?1",
    /* kFindBoard */ "SELECT id FROM boards WHERE name = ?1",
    /* kAddBoard */ "INSERT OR IGNORE INTO boards(name, lower_is_better) VALUES(?1, ?2)",
    /* kBoardOrder */ "SELECT lower_is_better FROM boards WHERE id = ?1",
    /* kUpload */ "INSERT INTO entries(board_id, user_id, score, key, seq) VALUES(?1, ?2, ?3, ?4, ?5)"
                  " ON CONFLICT(board_id, user_id) DO UPDATE SET score = excluded.score, key = excluded.key,"
                  " seq = excluded.seq WHERE ?6 = 2 OR excluded.key < entries.key",
    /* kGlobal */ "SELECT e.user_id, e.score, COALESCE(u.name, '') FROM entries e LEFT JOIN users u ON u.id = e.user_id"
                  " WHERE e.board_id = ?1 ORDER BY e.key, e.seq LIMIT ?2 OFFSET ?3",
    /* kUserEntry */ "SELECT e.user_id, e.score, COALESCE(u.name, ''), " PELMAR_RANK_OF_E
                     " FROM entries e LEFT JOIN users u ON u.id = e.user_id WHERE e.board_id = ?1 AND e.user_id = ?2",
    /* kFriendEntries */ "SELECT e.user_id, e.score, COALESCE(u.name, ''), " PELMAR_RANK_OF_E
                         " FROM entries e LEFT JOIN users u ON u.id = e.user_id WHERE e.board_id = ?1 AND"
                         " (e.user_id = ?2 OR e.user_id IN (SELECT friend_id FROM friends WHERE user_id = ?2))"
                         " ORDER BY e.key, e.seq LIMIT ?3",
    /* kBegin */ "BEGIN",
    /* kCommit */ "COMMIT",
};
static_assert(sizeof kStatementText / sizeof kStatementText[0] == 19);

// Resets a statement on every way out of a use.
struct Use {
    sqlite3_stmt* s;
    explicit Use(sqlite3_stmt* statement) : s(statement) {}
    ~Use() {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};

bool bindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}
bool bindId(sqlite3_stmt* s, int index, uint64_t id) {
    return sqlite3_bind_int64(s, index, static_cast<sqlite3_int64>(id)) == SQLITE_OK;
}
std::string columnText(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    int bytes = sqlite3_column_bytes(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)) : std::string();
}
// Runs a statement that returns no rows.
bool runDone(sqlite3_stmt* s) { return s && sqlite3_step(s) == SQLITE_DONE; }


// Why the file's layout is not the game's, or empty when it is: every table
// and index of the game's schema that the file holds by name must be of the
// same kind, and every such table must have the game's columns exactly.
// Tables of other names beside the game's are no concern of the game's, but a
// file holding tables and none of the game's is not the game's file. False when the
// question itself failed (code then holds the reason).
bool foreignLayout(sqlite3* db, std::string& why, int& code) {
    why.clear();
    sqlite3* reference = nullptr;
    code = sqlite3_open_v2(":memory:", &reference, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(reference, kSchema, nullptr, nullptr, nullptr);
    // The rows of a query as one text each, fields apart by a zero byte.
    auto rows = [&](sqlite3* on, const std::string& sql, const std::string& bound, std::vector<std::string>& out) {
        out.clear();
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(on, sql.c_str(), -1, &s, nullptr);
        if (rc == SQLITE_OK && !bound.empty()) rc = sqlite3_bind_text(s, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc != SQLITE_ROW) break;
            std::string row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) row += columnText(s, c) + '\0';
            out.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? SQLITE_OK : (on == db ? sqlite3_extended_errcode(db) : rc);
    };
    std::vector<std::string> objects, found, want, have;
    int gameTables = 0;
    if (code == SQLITE_OK)
        code = rows(reference, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", "", objects);
    for (size_t i = 0; code == SQLITE_OK && why.empty() && i < objects.size(); ++i) {
        const std::string type = objects[i].substr(0, objects[i].find('\0'));
        std::string name = objects[i].substr(type.size() + 1);
        name.pop_back();
        code = rows(db, "SELECT type FROM sqlite_master WHERE lower(name) = lower(?1)", name, found);
        if (code != SQLITE_OK || found.empty()) continue;
        if (type == "table") ++gameTables;
        if (found[0] != type + '\0') {
            why = "'" + name + "' is a " + found[0].substr(0, found[0].size() - 1) + ", not the game's " + type;
            break;
        }
        if (type != "table") continue;
        // The name is the game's own, never the file's.
        const std::string pragma = "PRAGMA table_info(\"" + name + "\")";
        code = rows(reference, pragma, "", want);
        if (code == SQLITE_OK) code = rows(db, pragma, "", have);
        if (code == SQLITE_OK && want != have) why = "the table '" + name + "' is not the game's";
    }
    // A file with tables of its own and none of the game's is another program's.
    if (code == SQLITE_OK && why.empty() && gameTables == 0) {
        code = rows(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'",
                    "", found);
        if (code == SQLITE_OK && !found.empty()) why = "it holds tables of its own and none of the game's";
    }
    if (reference) sqlite3_close(reference);
    return code == SQLITE_OK;
}

}  // namespace

void injectOpenFailure(int code, int times) {
    injectedCode.store(code);
    injectedTimes.store(times);
}

Store::~Store() { close(); }

bool Store::open(const std::string& path) {
    // A move of the files that a kill cut short is finished first, so that the
    // database is never opened without its journal.
    if (!settleCutShortMoves(path)) {
        std::fprintf(stderr,
                     "pelmar: the online database %s cannot be used: a move of its files was cut short and cannot "
                     "be finished\n",
                     path.c_str());
        return false;
    }
    std::string cause;
    bool damaged = false;
    if (openOnce(path, cause, damaged)) return true;
    if (!damaged) {
        std::fprintf(stderr, "pelmar: the online database %s cannot be used: %s\n", path.c_str(), cause.c_str());
        return false;
    }
    std::string aside, why;
    if (!setAside(path, aside, why)) {
        std::fprintf(stderr, "pelmar: the online database %s is damaged (%s) and could not be set aside as %s: %s\n",
                     path.c_str(), cause.c_str(), aside.c_str(), why.c_str());
        return false;
    }
    std::fprintf(stderr, "pelmar: the online database %s is damaged (%s): kept as %s, a fresh one is started\n",
                 path.c_str(), cause.c_str(), aside.c_str());
    std::string freshCause;
    if (openOnce(path, freshCause, damaged)) return true;
    // A fresh file that fails too shows the fault is not the file's: the
    // player's file goes back under its name, as it was.
    close();
    int err = removeFresh(path);
    std::string detail = err ? "the fresh file cannot be removed: " + std::string(std::strerror(err)) : "";
    if (err == 0) err = moveDatabase(aside, path, detail);
    if (err == 0)
        std::fprintf(stderr,
                     "pelmar: the fresh online database %s cannot be used either (%s): the file kept as %s is put "
                     "back as it was\n",
                     path.c_str(), freshCause.c_str(), aside.c_str());
    else
        std::fprintf(stderr,
                     "pelmar: the fresh online database %s cannot be used either (%s), and the file kept as %s could "
                     "not be put back: %s\n",
                     path.c_str(), freshCause.c_str(), aside.c_str(), detail.c_str());
    return false;
}

bool Store::openOnce(const std::string& path, std::string& cause, bool& damaged) {
    close();
    damaged = false;
    // Takes the connection's reason, then gives up the connection.
    auto fail = [&](int code) {
        // The connection's own words when they are about this failure.
        cause = m_db && sqlite3_extended_errcode(m_db) == code ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        damaged = isDamage(code);
        close();
        return false;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
        cause = "a folder stands at its name";
        damaged = true;
        return false;
    }
    int code = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (code != SQLITE_OK) return fail(code);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 2000);
    // A file cut short or overwritten may still open: its pages are looked over
    // before anything is written to it.
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code != SQLITE_OK) return fail(code);
    code = sqlite3_step(check);
    const std::string verdict = code == SQLITE_ROW ? columnText(check, 0) : std::string();
    sqlite3_finalize(check);
    if (code != SQLITE_ROW) return fail(sqlite3_extended_errcode(m_db));
    if (verdict != "ok") {
        cause = verdict;
        damaged = true;
        close();
        return false;
    }
    // A file of another layout is told apart before anything is asked of it,
    // so that a statement that fails later is never taken for damage.
    std::string foreign;
    if (!foreignLayout(m_db, foreign, code)) return fail(code);
    if (!foreign.empty()) {
        cause = "a layout that is not the game's: " + foreign;
        damaged = true;
        close();
        return false;
    }
    // The tables, the statements and the game's own achievements and boards in one
    // transaction: a file that refuses them is left exactly as it was (closing the
    // connection rolls the transaction back).
    code = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code);
    code = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code);
    for (int i = 0; i < kStatementCount; ++i) {
        if (i > 0 || !takeInjectedFailure(code))
            code = sqlite3_prepare_v3(m_db, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT, &m_statements[i],
                                      nullptr);
        if (code != SQLITE_OK) return fail(code);
    }
    sqlite3_stmt* maxSeq = nullptr;
    code = sqlite3_prepare_v2(m_db, "SELECT COALESCE(MAX(seq), 0) FROM entries", -1, &maxSeq, nullptr);
    if (code != SQLITE_OK) return fail(code);
    if (sqlite3_step(maxSeq) == SQLITE_ROW) m_nextSeq = sqlite3_column_int64(maxSeq, 0) + 1;
    sqlite3_finalize(maxSeq);

    // Those already present stay as they are.
    bool ok = true;
    char name[32];
    for (int32_t i = 0; ok && i < kSeedAchievements; ++i) {
        std::snprintf(name, sizeof name, "Achievement_%d", i);
        ok = addAchievement(i, name, name, "");
    }
    uint64_t handle = 0;
    for (int32_t i = 1; ok && i <= kSeedBoards; ++i) {
        std::snprintf(name, sizeof name, "LB_%d", i);
        ok = addBoard(name, false, handle);
    }
    if (!ok) return fail(sqlite3_extended_errcode(m_db));
    code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(code);
    // The service's writes are small and frequent: a write-ahead log without a sync
    // per commit keeps a frame's work short.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    return true;
}

void Store::close() {
    for (sqlite3_stmt*& s : m_statements) {
        if (s) sqlite3_finalize(s);
        s = nullptr;
    }
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_boardOrder.clear();
    m_nextSeq = 1;
}

sqlite3_stmt* Store::prepared(Statement which) { return m_db ? m_statements[which] : nullptr; }

bool Store::begin() { Use u(prepared(kBegin)); return runDone(u.s); }
bool Store::commit() { Use u(prepared(kCommit)); return runDone(u.s); }

bool Store::putUser(uint64_t id, const std::string& name, int32_t state) {
    Use u(prepared(kPutUser));
    return u.s && bindId(u.s, 1, id) && bindText(u.s, 2, name) && sqlite3_bind_int(u.s, 3, state) == SQLITE_OK &&
           runDone(u.s);
}

bool Store::userName(uint64_t id, std::string& name) {
    Use u(prepared(kUserName));
    if (!u.s || !bindId(u.s, 1, id)) return false;
    if (sqlite3_step(u.s) != SQLITE_ROW) return false;
    name = columnText(u.s, 0);
    return true;
}

bool Store::addFriend(uint64_t user, uint64_t friendId, int32_t ordinal) {
    Use u(prepared(kAddFriend));
    return u.s && bindId(u.s, 1, user) && bindId(u.s, 2, friendId) && sqlite3_bind_int(u.s, 3, ordinal) == SQLITE_OK &&
           runDone(u.s);
}

bool Store::friends(uint64_t user, size_t cap, std::vector<Friend>& out) {
    out.clear();
    Use u(prepared(kFriends));
    if (!u.s || !bindId(u.s, 1, user) || sqlite3_bind_int64(u.s, 2, static_cast<sqlite3_int64>(cap)) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(u.s)) == SQLITE_ROW)
        out.push_back({static_cast<uint64_t>(sqlite3_column_int64(u.s, 0)), columnText(u.s, 1),
                       sqlite3_column_int(u.s, 2)});
    return rc == SQLITE_DONE;
}

bool Store::addAchievement(int32_t ordinal, const std::string& name, const std::string& displayName,
                           const std::string& description) {
    Use u(prepared(kAddAchievement));
    return u.s && sqlite3_bind_int(u.s, 1, ordinal) == SQLITE_OK && bindText(u.s, 2, name) &&
           bindText(u.s, 3, displayName) && bindText(u.s, 4, description) && runDone(u.s);
}

bool Store::achievement(uint64_t user, const std::string& name, bool& exists, bool& achieved) {
    exists = achieved = false;
    Use u(prepared(kAchievement));
    if (!u.s || !bindId(u.s, 1, user) || !bindText(u.s, 2, name)) return false;
    int rc = sqlite3_step(u.s);
    if (rc == SQLITE_ROW) {
        exists = true;
        achieved = sqlite3_column_int(u.s, 0) != 0;
        return true;
    }
    return rc == SQLITE_DONE;
}

bool Store::achievementAttribute(const std::string& name, const std::string& key, std::string& out) {
    out.clear();
    Statement which;
    if (key == "name") which = kAttributeName;
    else if (key == "desc") which = kAttributeDesc;
    else return true;
    Use u(prepared(which));
    if (!u.s || !bindText(u.s, 1, name)) return false;
    int rc = sqlite3_step(u.s);
    if (rc == SQLITE_ROW) out = columnText(u.s, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Store::unlock(uint64_t user, const std::vector<std::string>& names) {
    if (!m_db) return false;
    // All or nothing, inside the caller's transaction when there is one.
    bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own && !begin()) return false;
    bool ok = true;
    for (const std::string& name : names) {
        Use u(prepared(kUnlock));
        ok = ok && bindId(u.s, 1, user) && bindText(u.s, 2, name) && runDone(u.s);
    }
    if (!own) return ok;
    if (!ok) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return commit();
}

bool Store::resetAchievements(uint64_t user) {
    Use u(prepared(kResetAchievements));
    return u.s && bindId(u.s, 1, user) && runDone(u.s);
}

bool Store::findBoard(const std::string& name, uint64_t& handle) {
    handle = 0;
    Use u(prepared(kFindBoard));
    if (!u.s || !bindText(u.s, 1, name)) return false;
    int rc = sqlite3_step(u.s);
    if (rc == SQLITE_ROW) handle = static_cast<uint64_t>(sqlite3_column_int64(u.s, 0));
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Store::addBoard(const std::string& name, bool lowerIsBetter, uint64_t& handle) {
    {
        Use u(prepared(kAddBoard));
        if (!u.s || !bindText(u.s, 1, name) || sqlite3_bind_int(u.s, 2, lowerIsBetter ? 1 : 0) != SQLITE_OK ||
            !runDone(u.s))
            return false;
    }
    return findBoard(name, handle);
}

bool Store::boardLowerIsBetter(uint64_t board, bool& lower) {
    auto known = m_boardOrder.find(board);
    if (known != m_boardOrder.end()) {
        lower = known->second;
        return true;
    }
    Use u(prepared(kBoardOrder));
    if (!u.s || !bindId(u.s, 1, board) || sqlite3_step(u.s) != SQLITE_ROW) return false;
    lower = sqlite3_column_int(u.s, 0) != 0;
    m_boardOrder[board] = lower;
    return true;
}

bool Store::upload(uint64_t board, uint64_t user, int method, int32_t score, bool& changed) {
    changed = false;
    bool lower = false;
    if (!boardLowerIsBetter(board, lower)) return false;
    int64_t key = lower ? static_cast<int64_t>(score) : -static_cast<int64_t>(score);
    Use u(prepared(kUpload));
    if (!u.s || !bindId(u.s, 1, board) || !bindId(u.s, 2, user) || sqlite3_bind_int64(u.s, 3, score) != SQLITE_OK ||
        sqlite3_bind_int64(u.s, 4, key) != SQLITE_OK || sqlite3_bind_int64(u.s, 5, m_nextSeq) != SQLITE_OK ||
        sqlite3_bind_int(u.s, 6, method) != SQLITE_OK || !runDone(u.s))
        return false;
    changed = sqlite3_changes(m_db) > 0;
    if (changed) ++m_nextSeq;
    return true;
}

bool Store::readEntries(sqlite3_stmt* s, int32_t firstRank, std::vector<Entry>& out) {
    out.clear();
    int rc;
    int32_t rank = firstRank;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Entry e;
        e.user = static_cast<uint64_t>(sqlite3_column_int64(s, 0));
        e.score = static_cast<int32_t>(sqlite3_column_int64(s, 1));
        e.name = columnText(s, 2);
        e.rank = firstRank > 0 ? rank++ : static_cast<int32_t>(sqlite3_column_int64(s, 3));
        out.push_back(std::move(e));
    }
    return rc == SQLITE_DONE;
}

bool Store::globalEntries(uint64_t board, int32_t first, int32_t count, std::vector<Entry>& out) {
    out.clear();
    if (first < 1) first = 1;
    if (count <= 0) return true;
    Use u(prepared(kGlobal));
    if (!u.s || !bindId(u.s, 1, board) || sqlite3_bind_int(u.s, 2, count) != SQLITE_OK ||
        sqlite3_bind_int64(u.s, 3, static_cast<sqlite3_int64>(first) - 1) != SQLITE_OK)
        return false;
    return readEntries(u.s, first, out);
}

bool Store::userEntry(uint64_t board, uint64_t user, std::vector<Entry>& out) {
    out.clear();
    Use u(prepared(kUserEntry));
    if (!u.s || !bindId(u.s, 1, board) || !bindId(u.s, 2, user)) return false;
    return readEntries(u.s, 0, out);
}

bool Store::friendEntries(uint64_t board, uint64_t user, int32_t cap, std::vector<Entry>& out) {
    out.clear();
    Use u(prepared(kFriendEntries));
    if (!u.s || !bindId(u.s, 1, board) || !bindId(u.s, 2, user) || sqlite3_bind_int(u.s, 3, cap) != SQLITE_OK)
        return false;
    return readEntries(u.s, 0, out);
}

}  // namespace hostonline
