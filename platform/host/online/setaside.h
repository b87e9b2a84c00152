// Moving the online database to another name in its folder together with its
// journal files ("-wal", "-shm", "-journal"), so that a process killed at any
// moment never leaves the database at one name and its journal at another.
//
// A move first gives every file a second name at the new place (journals
// first, the database last) and syncs the folder; only then are the old names
// dropped (the database first, then its journals) and the folder synced again.
// Until the database has its new name the old names are whole; from then on
// the new names are. A move cut short by a kill leaves names to drop, which
// settleCutShortMoves drops at the next start. A file that is not a regular
// file (a folder) cannot have a second name: it is renamed in one step.
#pragma once

#include <string>

namespace hostonline {

constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// Moves the database at `from` with those of its journal files that stand
// there to `to`, never over anything (EEXIST then). All or nothing: on a
// failure every step made is undone. 0 or the errno of the failed step; then
// `detail` tells what failed, and when an undo failed too, what stands where.
int moveDatabase(const std::string& from, const std::string& to, std::string& detail);

// Moves the database at `path` with its journals to the first free name of
// "<path>.damaged", "<path>.damaged.2", ...; never over an earlier one. False
// (with the reason in `why`) when it could not be moved; `aside` is the name
// tried.
bool setAside(const std::string& path, std::string& aside, std::string& why);

// Removes a fresh database that could not be used: its journals first, so that
// no journal is ever left without its database. 0 or errno.
int removeFresh(const std::string& path);

// Finishes a move between `path` and one of its set-aside names that a kill
// cut short, before the database is opened: names of the same file at both
// places are dropped where the database is not (or, when it is at both, at
// `path`). Files that are not one file under two names are left alone. Each
// name dropped is told on stderr. False when a name could not be dropped.
bool settleCutShortMoves(const std::string& path);

// Test hook, called before each step of a move, an undo or a settling with the
// step's number counted from 0 over the whole process (reset by installing a
// hook): the errno the step then fails with, or 0. A test may end the process
// in it to stand for a kill.
using MoveStepHook = int (*)(int step);
void setMoveStepHook(MoveStepHook hook);

}  // namespace hostonline
