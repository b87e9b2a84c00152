// The per-event configuration of universal triggers, "config/universal_trigger":
// one global table per event, named by the event's id, whose `triggers` array
// lists, per trigger name, the effects, sounds and animated objects it drives.
#pragma once

#include <string>
#include <vector>

class elScriptRef;

struct gaUniversalConfigEntry {
    std::vector<std::string> vfxNames;
    std::vector<std::string> sfxNames;
    std::vector<std::string> anmNames;
};

// The first entry of the event table's `triggers` whose `triggerName` equals
// the name exactly; false (entry empty) when there is none. Entries that are
// not tables, names that are not strings and list items without their field
// are skipped.
bool gaReadUniversalEntry(const elScriptRef& eventTable, const char* triggerName, gaUniversalConfigEntry& out);

// Reads the script, looks up the event's table and the trigger's entry.
bool gaLoadUniversalEntry(const char* eventId, const char* triggerName, gaUniversalConfigEntry& out);
