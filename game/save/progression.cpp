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
#include "game/save/progressiontable.h"

void gaProgression::parseEvent(const elScriptRef& table, gaEventInfo& e) { gaParseProgressionEvent(table, e); }

void gaProgression::load() {
    groups.clear();
    eventCount = 0;
    groupCount = 0;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/progression"));
    if (context) gaReadProgressionGroups(context->getGlobal("progression"), groups, eventCount, groupCount);
    resolvePredecessors();
}

void gaProgression::resolvePredecessors() {
    int32_t saveIndex = 0;
    for (Group& g : groups)
        for (gaEventInfo& e : g.events) e.eventIndex = saveIndex++;
    for (Group& g : groups)
        for (gaEventInfo& e : g.events)
            for (gaEventPredecessor& p : e.predecessors) {
                const gaEventInfo* found = p.name.isValid() ? findEvent(p.name) : nullptr;
                if (found) p.group = found->groupName;
                else p.group.reset();
            }
}

const gaEventInfo* gaProgression::findEventBySaveIndex(int32_t index) const {
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events)
            if (e.eventIndex == index) return &e;
    return nullptr;
}

int32_t gaProgression::mergeGroup(std::vector<gaEventInfo>& list) const {
    list.clear();
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events) list.push_back(e);
    return static_cast<int32_t>(list.size());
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
