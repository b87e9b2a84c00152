// Reader of the career table "config/progression": its global "progression"
// maps group names to tables of events, each event a table of parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "game/save/progression.h"

class elScriptRef;

// The values of an event record whose table leaves a key out: zero numbers,
// no goals (kind -1), failing on leaving the course, and "skyvrolt" for the
// five wing variants. Opponent values not given keep the record's own.
void gaApplyProgressionDefaults(gaEventInfo& event);

// Fills an event record from its parameter table. "game", "art", "design",
// "time" and "goals" are read whether present or not; every other key only
// when present. Numbers stored in integer fields are truncated toward zero
// (values outside the field's range take its nearest end); at most 3 goals and
// 4 values of each opponent array are read; predecessor elements that are
// neither a leading number nor a name are skipped.
void gaParseProgressionEvent(const elScriptRef& table, gaEventInfo& event);

// Reads the groups of a "progression" table: non-table values are skipped,
// events are sorted by eventOrder (unsigned) and then by name, groups by name
// (byte order). `groupCount` is the length the script reports.
void gaReadProgressionGroups(const elScriptRef& table, std::vector<gaProgression::Group>& groups,
                             int32_t& eventCount, int32_t& groupCount);
