/*
 * Builds and queries the event set-up. It resets the set-up to its defaults, adds and counts local
 * players, and cuts three-character track prefixes from names. Fixed tables map driver colours and
 * event-type ids to their text keys.
 */
#include "game/base/event/eventsetup.h"

#include <cstdio>
#include <cstring>

// Indexed by driver colour, then slot. The rows follow the order of kColourNames: green, blue,
// yellow, red.
const char* const kHubVehicles[4][6] = {
    {"quontel", "kq9", "trusk", "skyvrolt", "vorgatg", "qwv"},
    {"yorrel", "swevel", "kelvo", "vandril", "vorgatb", "kvando"},
    {"ventso", "Grumbo", "plisset", "dunmo", "vorgaty", "zt77"},
    {"mokra1", "frennik", "brevik", "hopsca", "zepna", "vorgatr"},
};

namespace {
// Kept as is: types 23 and 24 share one key.
const char* const kEventTypeNames[32] = {
    "speedRecord",  "slalom",       "driftSlalom", "slalomTime",   "freestyleCross", "freestyleRally",
    "extremeDuel",  "crashCourse",  "longJmp",     "reverseRace",  "fourLaneElimination", "speedCheck",
    "driftCircles", "tireBurnout",  "dragRace",    "skidPanRally", "tightropeRun",   "hillClimb",
    "superLoop",    "downhillDrop", "daredevil",   "platformHop",  "ghostDriver",    "wheelieFun",
    "wheelieFun",   "wallOfDeath",  "cycleSlide",  "pushChallenge", "juggernaut",    "ghostChase",
    "timeTrial",    "gauntlet",
};
const char* const kColourNames[4] = {"green", "blue", "yellow", "red"};

// A name shorter than three characters comes back whole, because substr stops at the end of the
// text.
std::string prefix3(const elName& name) {
    std::string text = name.c_str();
    return text.substr(0, 3);
}
}  // namespace

gaEventSetup::gaEventSetup() { reset(); }

// driverColour is not touched here, so the chosen colour survives a reset.
void gaEventSetup::reset() {
    levelName.reset();
    trackName.reset();
    event.reset();
    players.clear();
    timeLimit = 0.0f;
    mode = -1;
    startType = 0;
    hubFlag = 0;
    lapCount = 1;
    last = 0;
}

int32_t gaEventSetup::countLocalPlayers() const {
    int32_t n = 0;
    // Only kind 0 counts; ghost and computer records are skipped.
    for (const gaPlayerRecord& p : players)
        if (p.kind == 0) ++n;
    return n;
}

void gaEventSetup::addLocalPlayer(const gaVehicleChoice& choice) {
    // With nine records already present the choice is dropped silently.
    if (players.size() >= kMaxPlayers) return;
    gaPlayerRecord record;
    record.vehicle = choice.vehicle;
    record.values[0] = choice.paint;
    record.values[1] = choice.option;
    // snprintf truncates to the 64-byte field and always ends it with a terminator.
    std::snprintf(record.name, sizeof record.name, "%s", "Local Player");
    players.push_back(record);
}

std::string gaEventSetup::getTrackId() const { return prefix3(levelName); }

std::string gaEventSetup::getTrackNamePrefix() const { return prefix3(trackName); }

const char* gaEventSetup::getDriverColourName(int32_t colour) const {
    // For example, -1 with driverColour 2 gives "yellow", while -1 with no colour chosen (-1)
    // gives the empty text.
    if (colour == -1) colour = driverColour;
    return colour >= 0 && colour < 4 ? kColourNames[colour] : "";
}

const char* gaEventSetup::getEventTypeName(int32_t id) { return id >= 0 && id < 32 ? kEventTypeNames[id] : nullptr; }
