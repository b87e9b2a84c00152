// The level and race configuration readers over script tables built from the bytes
// through the Lua API (no script code runs): "startingGrids" goes to the starting-grid
// reader, a second value to the event-record reader, two more to the level
// environment's scene-variable readers (normal and "_alt"), its collision-script and
// its sun-flare readers, one more to the sound-table reader and the jukebox, one to the
// voice-over configuration reader and one to the vehicle audio reader.
//
// Byte language, one value: op % 6 = 0 nil, 1 boolean, 2 number (signed byte / 4, or a
// raw float when the next byte is odd), 3 a known key, 4 a short raw string, 5 a table of
// up to 11 entries (keys alternate between positions and known keys); tables nest four
// deep at most.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lua.h>
}

#include "engine/core/scriptcontext.h"
#include "engine/core/scriptref.h"
#include "game/audio/audiogame.h"
#include "game/audio/jukebox.h"
#include "game/audio/soundtable.h"
#include "game/audio/vehicleaudioconfig.h"
#include "game/audio/voeventmanager.h"
#include "game/flow/event/eventinfo.h"
#include "game/flow/startinggrid.h"
#include "game/level/levelenvironment.h"
#include "game/save/progression.h"
#include "tests/support/memoryfiles.h"

namespace {

const char* const kKeys[] = {
    "default", "tst_e1", "TST_E1", "game", "art", "design", "time", "goals", "predecessors", "opponentRB",
    "opponentSM", "opponentTT", "opponentST", "Laps", "HudIcon", "opponents", "eventOrder", "vehicle",
    "vehicleParam", "storyVideo", "wingsUp", "noWings", "chainDurationTime", "respawnAllowed", "exitTriggersFail",
    "start", "timeDialationFactor", "showInProgression", "wheelieChainPerSec",
    // Scene variables, collision scripts and the sun flare.
    "sunDir", "sunFlare", "sunFlarePos", "ambient", "fog", "fogNear", "fogFar", "fogThin", "farClip", "mud",
    "flareMode", "user", "shadowColour", "shadowHelper", "hazeMode", "hazeScale0", "hazeColour1", "dirt0",
    "dirt15", "finalTone", "stencilAlphaThreshold", "globalParticle", "lensFlareScript", "hasReflection",
    "reflectionMode", "velocityBlur", "name", "active", "type", "dir", "tex", "scale", "offset", "colour",
    "sdir", "stex",
    "name", "volume", "min3d", "max3d", "pitch", "group", "frame", "looped", "CoolDownTime", "DefaultProbablity",
    "FrontEnd", "GreenDriver", "BlueDriver", "resource", "AssetPool", "Opt1", "Opt2", "rootDir", "priority",
    "probability", "coolDownTime", "VOGNIGW", "VOGOS1", "VOBNST1", "../up", "a:b",
    // Vehicle audio tables.
    "Engine", "Induction", "Sample", "SourceRPM", "Volume", "StartRpm", "EndRpm", "PitchRef", "AutoPitchMin",
    "LandingSounds", "Resource", "SkidVol", "EngineVol", "InductionVol", "StartOnLoad", "EndOnLoad", "MaxRpm",
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

struct byteReader {
    const uint8_t* p;
    size_t n;
    uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

void pushValue(lua_State* L, byteReader& in, int depth) {
    const uint8_t op = in.next() % 6;
    switch (op) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, in.next() & 1); break;
        case 2: {
            const uint8_t b = in.next();
            if (b & 1) {
                uint8_t raw[4] = {in.next(), in.next(), in.next(), in.next()};
                float f;
                std::memcpy(&f, raw, 4);
                lua_pushnumber(L, f);
            } else {
                lua_pushnumber(L, static_cast<int8_t>(b) / 4.0);
            }
            break;
        }
        case 3: lua_pushstring(L, kKeys[in.next() % kKeyCount]); break;
        case 4: {
            char text[16];
            const size_t length = in.next() % sizeof text;
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(in.next());
            lua_pushlstring(L, text, length);
            break;
        }
        default: {
            if (depth >= 4 || !lua_checkstack(L, 4)) {
                lua_pushnil(L);
                break;
            }
            lua_newtable(L);
            const int count = in.next() % 12;
            for (int i = 0; i < count; ++i) {
                const uint8_t k = in.next();
                if (k & 1)
                    lua_pushnumber(L, (k >> 1) % 12 + 1);
                else
                    lua_pushstring(L, kKeys[(k >> 1) % kKeyCount]);
                pushValue(L, in, depth + 1);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 2);
                    continue;
                }
                lua_rawset(L, -3);
            }
            break;
        }
    }
}

// The voice-over reader reads the green driver's table in a level.
class greenDriverLink : public gaAudioGame {
public:
    int32_t driverColour() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static memoryFileManager files;
    static greenDriverLink link;
    gaSetAudioGameLink(&link);
    elScriptContext::initPool();
    byteReader in{data, size};
    const char* gridName = kKeys[in.next() % kKeyCount];
    {
        elSSP<elScriptContext> context = elScriptContext::create(elResource("fuzz/none"));
        if (!context) return 0;
        lua_State* L = context->state();
        pushValue(L, in, 0);
        lua_setglobal(L, "startingGrids");
        pushValue(L, in, 0);
        lua_setglobal(L, "eventTable");

        gaStartingGrid grid;
        grid.gridName = gridName;
        grid.loadFrom(context->getGlobal("startingGrids"));
        if (grid.positions.size() % gaStartingGrid::kSlots != 0) __builtin_trap();

        gaEventInfo event;
        gaProgression::parseEvent(context->getGlobal("eventTable"), event);
        for (const gaEventGoal& goal : event.goals) (void)goal.type;

        pushValue(L, in, 0);
        lua_setglobal(L, "sceneVars");
        pushValue(L, in, 0);
        lua_setglobal(L, "sceneVarsExtension");
        const elScriptRef vars = context->getGlobal("sceneVars");
        const elScriptRef extension = context->getGlobal("sceneVarsExtension");
        gaLevelEnvironment env;
        env.readSceneVars(vars);
        env.readSceneVarsExtension(extension);
        env.readAltSceneVars(extension, vars);
        for (const elVec2& d : env.dirt)
            if (!(d.x >= 0.001f)) __builtin_trap();
        for (const gaCollisionScriptEntry& e : gaLevelEnvironment::readCollisionTable(vars)) (void)e.name.size();
        for (const gaFlareElementDesc& d : gaLevelEnvironment::readFlareTable(extension))
            if (d.elementType != 1 && d.elementType != 4 && d.elementType != 5) __builtin_trap();
        lua_setglobal(L, "audioTable");
        pushValue(L, in, 0);
        lua_setglobal(L, "VoAudio");
        const elScriptRef audioTable = context->getGlobal("audioTable");
        gaSoundTable sounds;
        gaReadSoundTable(audioTable, sounds);
        for (const auto& [key, record] : sounds)
            if (!(key == record.key)) __builtin_trap();
        gaJukebox jukebox;
        jukebox.loadFrom(audioTable);
        for (int i = 0; i < 4; ++i) {
            const elAudioName track = jukebox.nextTrack();
            if (track.isValid() && std::strstr(track.c_str(), "..")) __builtin_trap();
        }
        gaVoEventManager vo;
        vo.inLevel = gridName[0] == 'T';
        vo.readConfiguration(context->getGlobal("VoAudio"));
        vo.prepareLines();
        for (const auto& [key, e] : vo.events)
            if (e.firstLine < 0 || e.endLine < e.firstLine || static_cast<size_t>(e.endLine) > vo.lines.size())
                __builtin_trap();
        for (int32_t id = -1; id <= 28; ++id) vo.triggerEvent(id);

        pushValue(L, in, 0);
        lua_setglobal(L, "vehicleAudio");
        gaVehicleAudioConfig vehicle;
        gaReadVehicleAudio(context->getGlobal("vehicleAudio"), vehicle);
        for (const auto* set : {&vehicle.engine, &vehicle.induction})
            for (const gaVehicleAudioLayerDesc& d : *set)
                if (d.sample.size() > gaVehicleAudioConfig::kMaxSampleChars || !std::isfinite(d.sourceRpm) ||
                    !std::isfinite(d.volume))
                    __builtin_trap();
    }
    return 0;
}
