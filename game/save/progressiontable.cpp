/*
 * Builds the career event records from the progression script table. gaReadProgressionGroups walks
 * each group table and each event table inside it. For every event it first sets defaults with
 * gaApplyProgressionDefaults and then lays the table's values over them with
 * gaParseProgressionEvent. That order matters because most keys are written only when present.
 * Groups, and the events within each group, are then sorted so their positions do not depend on
 * the script engine's key order.
 */
#include "game/save/progressiontable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/scripts/scriptref.h"

namespace {

// Truncated toward zero, clamped to the 32-bit range; NaN gives 0.
int32_t truncatedNumber(float value) {
    // The literal 2147483647.0f rounds to 2^31 as a float, so these checks catch every value the
    // cast could not represent. For example, 3.9 gives 3, -3.9 gives -3 and 5e9 gives INT32_MAX.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t truncated(const elScriptRef& table, const char* key) { return truncatedNumber(table.getFloat(key)); }

// A missing string (null from getString) stores an empty name rather than keeping the old one.
void readName(const elScriptRef& table, const char* key, elName& out) {
    const char* text = table.getString(key);
    out = text ? text : "";
}

// An absent key leaves out untouched, so the default set beforehand survives. A present key stores
// exactly 1 or 0.
void readByte(const elScriptRef& table, const char* key, uint8_t& out) {
    if (table.hasField(key)) out = table.getBool(key) ? 1 : 0;
}

void readFloat(const elScriptRef& table, const char* key, float& out) {
    if (table.hasField(key)) out = table.getFloat(key);
}

}  // namespace

// Only the listed fields are set. Others, such as art, design, vehicle and every byte flag but
// exitTriggersFail, keep whatever the record held; the reader applies this to a freshly
// constructed record.
void gaApplyProgressionDefaults(gaEventInfo& e) {
    e.game = 0;
    e.start = 0;
    e.time = e.timeBonusPtsPerSec = e.timeReward = e.airSlowdownTime = 0.0f;
    e.laps = 0;
    e.hudIcon = 0;
    e.timeDilationFactor = 0.0f;
    e.exitTriggersFail = 1;
    e.opponents = 0;
    for (elName& w : e.wingVariants) w = "skyvrolt";
    // Each goal becomes a default-constructed one, and the parser then overwrites only the slots a
    // table supplies.
    for (gaEventGoal& g : e.goals) g = gaEventGoal{};
    e.wheelieChainPerSec = e.stoppieChainPerSec = e.chainDurationTime = 0.0f;
    e.eventOrder = 0;
}

void gaParseProgressionEvent(const elScriptRef& table, gaEventInfo& e) {
    // Read whether present or not.
    e.game = truncated(table, "game");
    readName(table, "art", e.art);
    readName(table, "design", e.design);
    e.time = table.getFloat("time");
    const elScriptRef goals = table.get("goals");
    if (goals.type() == kScriptTable) {
        // Goal i lands in slot i even when an earlier entry was skipped. With goals {x, {1,2,3}},
        // where x is not a table, slot 0 keeps its default and slot 1 gets type 1, parameter 2 and
        // value 3. Entries past the third are ignored.
        const int32_t n = std::min<int32_t>(goals.getLength(), 3);
        for (int32_t i = 0; i < n; ++i) {
            const elScriptRef goal = goals.getAt(i);
            if (goal.type() != kScriptTable) continue;
            // Each goal is a positional triple: type and parameter are truncated to integers, and
            // the value stays a float.
            e.goals[i].type = truncatedNumber(goal.getFloatAt(0));
            e.goals[i].parameter = truncatedNumber(goal.getFloatAt(1));
            e.goals[i].value = goal.getFloatAt(2);
        }
    }
    // Read only when present.
    if (table.hasField("start")) e.start = truncated(table, "start");
    if (table.hasField("vehicle")) readName(table, "vehicle", e.vehicle);
    if (table.hasField("vehicleParam")) readName(table, "vehicleParam", e.vehicleParam);
    readFloat(table, "timeBonusPtsPerSec", e.timeBonusPtsPerSec);
    readFloat(table, "timeReward", e.timeReward);
    readFloat(table, "airSlowdownTime", e.airSlowdownTime);
    // Row k of opponentMultipliers follows this key order. Each row takes up to four leading
    // numbers and keeps its earlier values in columns the table does not reach.
    static const char* const kOpponentKeys[4] = {"opponentRB", "opponentSM", "opponentTT", "opponentST"};
    for (int k = 0; k < 4; ++k) {
        const elScriptRef values = table.get(kOpponentKeys[k]);
        if (values.type() != kScriptTable) continue;
        const int32_t n = std::min<int32_t>(values.getLength(), 4);
        for (int32_t i = 0; i < n; ++i) e.opponentMultipliers[k][i] = values.getFloatAt(i);
    }
    if (table.hasField("Laps")) e.laps = truncated(table, "Laps");
    if (table.hasField("HudIcon")) e.hudIcon = truncated(table, "HudIcon");
    readByte(table, "replayAsGhost", e.replayAsGhost);
    readByte(table, "respawnAsRestart", e.respawnAsRestart);
    readByte(table, "respawnAllowed", e.respawnAllowed);
    readByte(table, "airResistance", e.airResistance);
    readByte(table, "stuntSlowMo", e.stuntSlowMo);
    readFloat(table, "timeDialationFactor", e.timeDilationFactor);
    readByte(table, "enableStunts", e.enableStunts);
    readByte(table, "useEliminationCountDown", e.useEliminationCountDown);
    readByte(table, "exitTriggersFail", e.exitTriggersFail);
    readByte(table, "allowAirSloMo", e.allowAirSloMo);
    if (table.hasField("storyVideo")) readName(table, "storyVideo", e.storyVideo);
    // Only the low 8 bits are kept; kept as is: the tuned tables rely on it.
    if (table.hasField("opponents")) e.opponents = static_cast<uint8_t>(static_cast<uint32_t>(truncated(table, "opponents")) & 0xFF);
    static const char* const kWingKeys[5] = {"wingsUp", "wingsDown", "oneWingUp", "oneWingDown", "noWings"};
    for (int k = 0; k < 5; ++k)
        if (table.hasField(kWingKeys[k])) readName(table, kWingKeys[k], e.wingVariants[k]);
    // Predecessors are nested one level: only the element at index 0 of the outer table is read,
    // as the list of items. A number counts only as the first item and gives requiredPoints (low 8
    // bits); each string gives a name. Every kept item becomes its own record, so a number
    // followed by two names yields three records, the first carrying only the points.
    const elScriptRef predecessors = table.get("predecessors");
    if (predecessors.type() == kScriptTable) {
        const elScriptRef inner = predecessors.getAt(0);
        if (inner.type() == kScriptTable) {
            const int32_t n = inner.getLength();
            for (int32_t i = 0; i < n; ++i) {
                const elScriptRef item = inner.getAt(i);
                gaEventPredecessor record;
                if (item.type() == kScriptNumber && i == 0) {
                    record.requiredPoints =
                        static_cast<uint8_t>(static_cast<uint32_t>(truncatedNumber(item.toFloat())) & 0xFF);
                } else if (item.type() == kScriptString) {
                    record.name = item.toString();
                } else {
                    continue;
                }
                // Records are appended after any the vector already holds.
                e.predecessors.push_back(record);
            }
        }
    }
    readByte(table, "showInProgression", e.showInProgression);
    readByte(table, "excludeFrom3ds", e.excluded);
    readFloat(table, "wheelieChainPerSec", e.wheelieChainPerSec);
    readFloat(table, "stoppieChainPerSec", e.stoppieChainPerSec);
    readFloat(table, "chainDurationTime", e.chainDurationTime);
    if (table.hasField("eventOrder")) e.eventOrder = truncated(table, "eventOrder");
}

// The outputs are cleared first, so a non-table input leaves an empty vector and both counts at
// zero.
void gaReadProgressionGroups(const elScriptRef& table, std::vector<gaProgression::Group>& groups,
                             int32_t& eventCount, int32_t& groupCount) {
    groups.clear();
    eventCount = 0;
    groupCount = 0;
    if (table.type() != kScriptTable) return;
    // groupCount is the engine's length of the table and need not equal the number of groups kept.
    // eventCount counts only events actually parsed.
    groupCount = table.getLength();
    int32_t tableIndex = 0;
    // tableIndex advances for every key visited, skipped ones included, so it records the position
    // in the engine's iteration order. It is stored in the group and, as furtherIndex, in each of
    // its events.
    for (elScriptRef key = table.firstKey(); !key.isNil(); key = table.nextKey(key), ++tableIndex) {
        const elScriptRef groupTable = table.get(key);
        const char* groupText = key.type() == kScriptString ? key.toString() : nullptr;
        if (!groupText || groupTable.type() != kScriptTable) continue;
        gaProgression::Group group;
        group.text = groupText;
        group.name = groupText;
        group.tableIndex = tableIndex;
        for (elScriptRef eventKey = groupTable.firstKey(); !eventKey.isNil(); eventKey = groupTable.nextKey(eventKey)) {
            const elScriptRef eventTable = groupTable.get(eventKey);
            const char* eventText = eventKey.type() == kScriptString ? eventKey.toString() : nullptr;
            if (!eventText || eventTable.type() != kScriptTable) continue;
            gaEventInfo event;
            event.groupName = group.name;
            event.eventName = eventText;
            event.furtherIndex = tableIndex;
            // The defaults come before parsing because the parser writes most fields only when
            // their key is present. The group and event names are set earlier because the defaults
            // leave them alone.
            gaApplyProgressionDefaults(event);
            gaParseProgressionEvent(eventTable, event);
            group.events.push_back(std::move(event));
            ++eventCount;
        }
        // Equal orders fall back to the name, so save indices never depend on
        // the script engine's iteration order.
        std::sort(group.events.begin(), group.events.end(), [](const gaEventInfo& a, const gaEventInfo& b) {
            // Orders compare as unsigned, so a negative eventOrder such as -1 (4294967295) sorts
            // after every non-negative one.
            const uint32_t oa = static_cast<uint32_t>(a.eventOrder), ob = static_cast<uint32_t>(b.eventOrder);
            if (oa != ob) return oa < ob;
            return std::strcmp(a.eventName.c_str(), b.eventName.c_str()) < 0;
        });
        groups.push_back(std::move(group));
    }
    // Group names come from distinct table keys, so this unstable sort still gives one order.
    // strcmp compares bytes, which places "Zeta" before "alpha".
    std::sort(groups.begin(), groups.end(), [](const gaProgression::Group& a, const gaProgression::Group& b) {
        return std::strcmp(a.text.c_str(), b.text.c_str()) < 0;
    });
}
