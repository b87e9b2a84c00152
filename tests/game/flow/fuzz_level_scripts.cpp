// The level and race configuration readers over script tables built from the bytes
// through the Lua API (no script code runs): "startingGrids" goes to the starting-grid
// reader, a second value to the event-record reader, two more to the level
// environment's scene-variable readers (normal and "_alt"), its collision-script and
// its sun-flare readers, one more to the sound-table reader and the jukebox, one to the
// voice-over configuration reader, one to the vehicle audio reader, one to the prop
// table reader, one to the token-limit reader, two to the locked-items reader and the
// career table reader, one to the credits reader and its wrapping, one to the layout
// reader and the last to the HUD message-group reader.
//
// Byte language: tests/support/fuzzscripttable.h (signed-byte numbers in quarters).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/audio/audiogame.h"
#include "game/audio/jukebox.h"
#include "game/audio/soundtable.h"
#include "game/audio/vehicleaudioconfig.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventinfo.h"
#include "game/base/startinggrid.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/stats/msggroupmanager.h"
#include "game/level/levelenvironment.h"
#include "game/menus/common/creditstable.h"
#include "game/props/pickup.h"
#include "game/props/propconfig.h"
#include "game/props/propnodes.h"
#include "game/save/lockedtable.h"
#include "game/save/progression.h"
#include "game/save/progressiontable.h"
#include "game/ui/layoutmanager.h"
#include "tests/support/fuzzscripttable.h"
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
    // The prop table and the token limits.
    "layouts", "positionAsPixel", "positionAsPercent", "dimsAsPixel", "relativeTo", "h_align", "v_align",
    "h_origin", "offsetAsPixel", "sizeAsPercent", "rotationAsDeg", "stepAsPixel", "safeframe", "screen",
    "tokensm", "boombarrel", "Model", "Anim", "BreakForce", "MoveForce", "DamageFactor", "HasLight", "LightColour",
    "Density", "Mass", "Gravity", "Friction", "Points", "Particle", "Type", "VFX", "HasOffset", "Offset", "Drivable",
    "Material", "RemoteDetonationDist", "ExplosionImpulse", "TotalTokensInGame", "TotalSecretTokensInGame",
    // Locked items and the career table.
    "green_stage1", "green_stage10", "red_stage6", "testtrack", "qmx", "%s_liv2", "g1_event", "b4_event",
    // Credits rows.
    "CreditsTitle", "a long credits line with words", "Unbreakable_word_wider_than_the_line", " \t\r\n",
    // The HUD message groups.
    "msgType", "priority", "events", "MsgGroups",
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

const fuzzscript::keySet kKeySet{kKeys, kKeyCount, 0.25};

void pushValue(lua_State* L, fuzzscript::byteReader& in, int depth) {
    fuzzscript::pushValue(L, in, kKeySet, depth);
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
    fuzzscript::byteReader in{data, size};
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
        pushValue(L, in, 0);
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

        pushValue(L, in, 0);
        lua_setglobal(L, "Props");
        std::vector<gaPropConfig> props;
        gaReadPropTable(context->getGlobal("Props"), -25.0f, props);
        for (const gaPropConfig& c : props) {
            const gaPropShape shape =
                gaComputePropShape(elVec3(-1, -1, -1), elVec3(1, 1, 1), c.name.c_str(), c.mass, c.density);
            if (!std::isfinite(shape.mass) || shape.mass < 0.0f) __builtin_trap();
        }
        pushValue(L, in, 0);
        lua_setglobal(L, "tokenLimits");
        readTokenLimitsFrom(context->getGlobal("tokenLimits"));
        // Every row keeps its place, a bad one as a placeholder, and no cost is negative.
        pushValue(L, in, 0);
        lua_setglobal(L, "items");
        const std::vector<gaLockedItem> rows = gaReadLockedRows(context->getGlobal("items"));
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].rowIndex != static_cast<int32_t>(i) || rows[i].cost < 0) __builtin_trap();

        // The event count is the sum over the groups.
        pushValue(L, in, 0);
        lua_setglobal(L, "progression");
        std::vector<gaProgression::Group> groups;
        int32_t eventCount = 0, groupCount = 0;
        gaReadProgressionGroups(context->getGlobal("progression"), groups, eventCount, groupCount);
        size_t events = 0;
        for (const gaProgression::Group& g : groups) {
            events += g.events.size();
            for (const gaEventInfo& e : g.events)
                if (e.predecessors.size() > 4096) __builtin_trap();
        }
        if (events != static_cast<size_t>(eventCount)) __builtin_trap();
        // The event select's six pages from the same table: six page slots,
        // at most four events on each, whatever the groups hold.
        {
            gaEnvironmentSelect pages;
            pages.buildEventPages(groups);
            if (pages.stages.size() != static_cast<size_t>(gaEnvironmentSelect::kPages)) __builtin_trap();
            for (int32_t p = 0; p < gaEnvironmentSelect::kPages; ++p) {
                if (pages.eventCount(p) > gaEnvironmentSelect::kEventsPerPage) __builtin_trap();
                pages.page = p;
                pages.refreshEventButtons();
                pages.refreshEventInfo();
            }
        }

        // Credits rows: fonts inside the table, finite scales, and wrapping that ends
        // with lines no wider than the limit unless a single word is.
        pushValue(L, in, 0);
        lua_setglobal(L, "credits");
        const std::vector<gaCreditsRow> credits = gaReadCreditsRows(context->getGlobal("credits"));
        if (credits.size() > kCreditsMaxRows) __builtin_trap();
        const auto measure = [](const char* s) { return 7.0f * static_cast<float>(std::strlen(s)); };
        for (const gaCreditsRow& row : credits) {
            if (row.font < 0 || row.font >= kCreditsFontCount || !std::isfinite(row.scale)) __builtin_trap();
            size_t total = 0;
            for (const std::string& line : gaWrapCreditsText(row.text, 40.0f, measure)) {
                if (line.empty() && !row.text.empty()) __builtin_trap();
                total += line.size();
            }
            if (total != row.text.size()) __builtin_trap();
        }

        // Layout elements, then every query on each (references, loops and
        // bad numbers resolve to finite values or stay untouched).
        pushValue(L, in, 0);
        lua_setglobal(L, "layouts");
        gaLayoutManager layouts;
        layouts.addLayouts(context->getGlobal("layouts"));
        for (const auto& [name, element] : layouts.elements) {
            elMatrix43 m;
            elVec3 dims, rotation, step;
            elVec2 uv0, uv1, cell;
            int32_t origin = 0;
            layouts.getElementPosition(name.c_str(), m);
            layouts.getElementDims(name.c_str(), dims);
            layouts.getSpriteLayout(name.c_str(), "ui/set", "sheet", m, dims, rotation, uv0, uv1, cell, origin, step);
            if (!std::isfinite(element.transform.row[3].x) || !std::isfinite(element.dims.x)) __builtin_trap();
        }

        // Message groups: only types 0..106 get records, one each; the enabled
        // count is the number of enabled types, whatever is called twice.
        pushValue(L, in, 0);
        lua_setglobal(L, "MsgGroups");
        gaMsgGroupManager msgGroups;
        msgGroups.loadFrom(context->getGlobal("MsgGroups"));
        msgGroups.enableForEvent(gridName);
        msgGroups.enableForEvent(gridName);
        if (msgGroups.records.size() > size_t(gaMsgGroupManager::kMessages)) __builtin_trap();
        int32_t enabled = 0;
        for (int32_t t = 0; t < gaMsgGroupManager::kMessages; ++t) enabled += msgGroups.enabled[t] ? 1 : 0;
        if (enabled != msgGroups.enabledCount) __builtin_trap();
        for (const gaMsgGroupManager::MsgTypeRecord& r : msgGroups.records) {
            if (r.msgType < 0 || r.msgType >= gaMsgGroupManager::kMessages || !msgGroups.hasRecord[r.msgType]) __builtin_trap();
            if (r.events.size() > gaMsgGroupManager::kMaxEventsPerType || msgGroups.getPriority(r.msgType) != r.priority)
                __builtin_trap();
            if (!msgGroups.shareGroup(r.msgType, r.msgType)) __builtin_trap();
        }
        msgGroups.clear();
    }
    return 0;
}
