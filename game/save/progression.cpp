#include "game/save/progression.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/scriptcontext.h"
#include "engine/core/scriptref.h"
#include "game/flow/event/eventsetup.h"
#include "game/flow/event/playersetup.h"
#include "game/flow/statemanager.h"
#include "game/save/loadsavescreen.h"

namespace {
// Truncated toward zero; values past the int32 range saturate and NaN reads 0, so a
// damaged table never makes the conversion undefined.
int32_t truncatedInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t truncated(const elScriptRef& table, const char* key) { return truncatedInt(table.getFloat(key)); }

void readName(const elScriptRef& table, const char* key, elName& out) {
    const char* text = table.getString(key);
    out = text ? text : "";
}

void readByte(const elScriptRef& table, const char* key, uint8_t& out) {
    if (table.hasField(key)) out = table.getBool(key) ? 1 : 0;
}

void readFloat(const elScriptRef& table, const char* key, float& out) {
    if (table.hasField(key)) out = table.getFloat(key);
}
}  // namespace

void gaProgression::parseEvent(const elScriptRef& table, gaEventInfo& e) {
    // Read whether present or not.
    e.game = truncated(table, "game");
    readName(table, "art", e.art);
    readName(table, "design", e.design);
    e.time = table.getFloat("time");
    const elScriptRef goals = table.get("goals");
    if (goals.type() == kScriptTable) {
        const int32_t n = std::min<int32_t>(goals.getLength(), 3);
        for (int32_t i = 0; i < n; ++i) {
            const elScriptRef goal = goals.getAt(i);
            if (goal.type() != kScriptTable) continue;
            e.goals[i].type = truncatedInt(goal.getFloatAt(0));
            e.goals[i].parameter = truncatedInt(goal.getFloatAt(1));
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
    if (table.hasField("opponents")) e.opponents = static_cast<uint8_t>(truncated(table, "opponents") & 0xFF);
    static const char* const kWingKeys[5] = {"wingsUp", "wingsDown", "oneWingUp", "oneWingDown", "noWings"};
    for (int k = 0; k < 5; ++k)
        if (table.hasField(kWingKeys[k])) readName(table, kWingKeys[k], e.wingVariants[k]);
    const elScriptRef predecessors = table.get("predecessors");
    if (predecessors.type() == kScriptTable) {
        const elScriptRef inner = predecessors.getAt(0);
        if (inner.type() == kScriptTable) {
            const int32_t n = inner.getLength();
            for (int32_t i = 0; i < n; ++i) {
                const elScriptRef item = inner.getAt(i);
                gaEventPredecessor record;
                if (item.type() == kScriptNumber) {
                    if (i == 0) record.requiredPoints = static_cast<uint8_t>(truncatedInt(item.toFloat()) & 0xFF);
                } else if (item.type() == kScriptString) {
                    record.name = item.toString();
                }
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

void gaProgression::load() {
    groups.clear();
    eventCount = 0;
    groupCount = 0;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/progression"));
    if (!context) return;
    const elScriptRef table = context->getGlobal("progression");
    if (table.type() != kScriptTable) return;
    groupCount = table.getLength();
    int32_t tableIndex = 0;
    for (elScriptRef key = table.firstKey(); !key.isNil(); key = table.nextKey(key), ++tableIndex) {
        const elScriptRef groupTable = table.get(key);
        const char* groupText = key.type() == kScriptString ? key.toString() : nullptr;
        if (!groupText || groupTable.type() != kScriptTable) continue;
        Group group;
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
            parseEvent(eventTable, event);
            group.events.push_back(std::move(event));
            ++eventCount;
        }
        std::stable_sort(group.events.begin(), group.events.end(), [](const gaEventInfo& a, const gaEventInfo& b) {
            return static_cast<uint32_t>(a.eventOrder) < static_cast<uint32_t>(b.eventOrder);
        });
        groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return std::strcmp(a.text.c_str(), b.text.c_str()) < 0; });
    int32_t saveIndex = 0;
    for (Group& g : groups)
        for (gaEventInfo& e : g.events) e.eventIndex = saveIndex++;
    for (Group& g : groups)
        for (gaEventInfo& e : g.events)
            for (gaEventPredecessor& p : e.predecessors)
                if (const gaEventInfo* found = p.name.index() >= 0 ? findEvent(p.name) : nullptr) p.group = found->groupName;
}

const gaEventInfo* gaProgression::findEvent(const elName& name) const {
    if (name.index() < 0) return nullptr;
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events)
            if (e.eventName == name) return &e;
    return nullptr;
}

int32_t gaProgression::nextStateFor(const gaEventInfo& event) {
    const std::string name = event.eventName.c_str();
    if (event.game == 0) return kStateHub;
    if (event.game == 1) return name == "y25_event" || name == "y21_event" ? kStateHelicopter : kStateRace;
    if (event.game == 2) {
        if (name == "g13_event") return kStateSnowballDuel;
        if (name == "r26_event") return kStateBulletTrain;
        if (name == "y29_event") return kStateHelicopter;
        if (name == "g8_event") return kStateJetDuel;
    }
    return kStateRace;
}

bool gaProgression::selectEvent(const elName& name, bool startNow, bool loadLevel) {
    const gaEventInfo* found = findEvent(name);
    gaEventSetup* setup = gaEventSetup::instance();
    if (!found || !setup) return false;
    const gaEventInfo event = *found;
    setup->reset();
    setup->event = event;
    setup->mode = event.game;
    setup->startType = event.start;
    setup->levelName = event.art;
    setup->trackName = event.design;
    setup->timeLimit = event.time;
    setup->lapCount = event.laps;
    setup->last = 1;
    const std::string group = event.groupName.c_str();
    if (group.find("red") != std::string::npos)
        setup->driverColour = kDriverRed;
    else if (group.find("green") != std::string::npos)
        setup->driverColour = kDriverGreen;
    else if (group.find("blue") != std::string::npos)
        setup->driverColour = kDriverBlue;
    else if (group.find("yellow") != std::string::npos)
        setup->driverColour = kDriverYellow;
    elName vehicle = event.vehicle;
    if (!vehicle.isValid())
        if (gaPlayerSetup* players = gaPlayerSetup::instance()) vehicle = players->vehicles[0];
    setup->addLocalPlayer(gaVehicleChoice{vehicle, 0, 0});
    if (startNow) {
        if (gaStateManager* states = gaStateManager::instance())
            if (auto* screen = dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)))
                screen->request(1, loadLevel ? 1 : 3, nextStateFor(event), loadLevel, true);
    }
    return true;
}

bool gaProgression::allEventsHaveGrade(int32_t minimumGrade, const gaEventInfo* skip, int32_t group,
                                       bool includeKind2) const {
    static const char* const kColours[4] = {"green", "blue", "yellow", "red"};
    if (group < -1 || group > 3) return false;
    bool any = false;
    for (const Group& g : groups) {
        if (group != -1 && g.text.rfind(kColours[group], 0) != 0) continue;
        for (const gaEventInfo& e : g.events) {
            if (!includeKind2 && e.game == 2) continue;
            any = true;
            if (skip && e.eventName == skip->eventName) continue;
            if (e.getProgressionGrade() < minimumGrade) return false;
        }
    }
    // A colour without events is never complete.
    return any;
}
