// The game's composition as start-up builds it: every service hook declared in
// the sources must be installed by it, unless it waits for an area not built
// yet. A hook nobody installs would make its caller skip its work silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow/loaders/raceflow.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/main/gamecomposition.h"
#include "platform/win/main/modelshaders.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/stripfixture.h"
#include "game/level/entitymanager.h"
#include "game/players/playerlist.h"
#include "game/trigger/drift/driftkinds.h"
#include "game/trigger/triggermanager.h"
#include "support/flowworld.h"
#include "tools/kvscwriter.h"
#include "engine/effects/particleemitter.h"
#include "game/destructibles/damageservices.h"
#include "game/effects/fxmanager.h"
#include "game/base/controllerpopup.h"
#include "game/flow/audiolink.h"
#include "game/base/game.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/hud/hud.h"
#include "game/hud/hudgamelink.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/level/entitylauncher.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/path/nodemanager.h"
#include "game/props/pickup.h"
#include "game/props/propbase.h"
#include "game/props/propservices.h"
#include "game/menus/pause/pausemenu.h"
#include "game/race/race.h"
#include "game/race/racemanager.h"
#include "game/results/snapshot.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savechunkprogression.h"
#include "game/stats/datatracker.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/kinds/propkinds.h"
#include "game/trigger/kinds/tripwire.h"
#include "game/trigger/kinds/universalservices.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carsnapshots.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/driver/cartricks.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/effects/carkickup.h"
#include "game/vehicle/effects/carsparks.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "platform/win/effects/shadowmanager.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shaderbasic3d.h"
#include "platform/win/graphics/shaders/shadercar.h"
#include "platform/win/graphics/shaders/shaderworld.h"
#include "platform/win/visual/resources/model.h"

namespace {

// Hooks whose provider is not built yet, one line each: the hook and the title
// of the issue that installs it. That issue removes its lines.
struct Waiting {
    // The qualified name exactly as it appears in kSlots, for example
    // "gaDataTracker::comboDisplayEnds".
    const char* hook;
    // Shown in the failure message once the hook turns out to be installed.
    const char* issue;
};
// Empty now that every provider is built; kept for hooks of areas still to come.
const std::vector<Waiting> kWaiting = {};

// Pairs a hook's qualified name with a function that reports whether its static pointer is set at
// the moment of the call.
struct Slot {
    const char* name;
    bool (*installed)();
};

// #name turns the qualified member into the string the header scan is compared against. The
// capture-less lambda converts to the plain function pointer in Slot. It reads the member when
// called, so installed() reflects the state after SetUp, not at static initialisation.
#define HOOK(name) Slot{#name, [] { return name != nullptr; }}

// Every hook the sources declare; a new hook is added here (the scan below
// fails until it is).
const Slot kSlots[] = {
    HOOK(elParticleEmitter::frameTime),
    HOOK(ga3dSnapShot::propsBeforeCapture),
    HOOK(ga3dSnapShot::propsClassify),
    HOOK(ga3dSnapShot::propsClearTrees),
    HOOK(ga3dSnapShot::propsShowAll),
    HOOK(gaAnimObject::frameSecondsHook),
    HOOK(gaAnimObject::makeSound),
    HOOK(gaAnimObject::snapshotShown),
    HOOK(gaCarDamageServices::collisionScreenEffect),
    HOOK(gaCarDamageServices::damageParticles),
    HOOK(gaCarDamageServices::debris),
    HOOK(gaCarDamageServices::destructiblesPresent),
    HOOK(gaCarDamageServices::glassParticles),
    HOOK(gaCarDamageServices::partsParticles),
    HOOK(gaCarDamageServices::playDrivingSound),
    HOOK(gaCarDamageServices::recordLevelImpact),
    HOOK(gaCarDamageServices::rumbleAllowed),
    HOOK(gaCarDamageServices::sampleBonePose),
    HOOK(gaCarDamageServices::scoreSmash),
    HOOK(gaCarDamageServices::smashPoints),
    HOOK(gaCarEffectServices::acquirePooledModel),
    HOOK(gaCarEffectServices::addTreadPoint),
    HOOK(gaCarEffectServices::buildUpOf),
    HOOK(gaCarEffectServices::emitEngineSmoke),
    HOOK(gaCarEffectServices::emitSkidPuff),
    HOOK(gaCarEffectServices::kickupWindows),
    HOOK(gaCarEffectServices::raceEffectsOn),
    HOOK(gaCarEffectServices::releasePooledModel),
    HOOK(gaCarEffectServices::spawnPuffs),
    HOOK(gaCarEffectServices::surfaceMask),
    HOOK(gaCarEmitter::make),
    HOOK(gaCarSnapshots::makeNodes),
    HOOK(gaCarSnapshots::recordTrackPoint),
    HOOK(gaCarSnapshots::showingHook),
    HOOK(gaCarSparks::make),
    HOOK(gaCarTrickRequests::read),
    HOOK(gaCarTrickScoring::scoreMessage),
    HOOK(gaCarTrickScoring::scoreMessageWithVoice),
    HOOK(gaCarTrickScoring::voiceEvent),
    HOOK(gaCarVfx::make),
    HOOK(gaControllerPopup::make),
    HOOK(gaLoadSaveScreen::releaseCreditsLines),
    HOOK(gaDamageServices::firstVehicleBody),
    HOOK(gaDamageServices::frameSeconds),
    HOOK(gaDamageServices::playDrivingSound),
    HOOK(gaDamageServices::raceClock),
    HOOK(gaDamageServices::randomMT),
    HOOK(gaDamageServices::randomWord),
    HOOK(gaDamageServices::sampleBonePose),
    HOOK(gaDamageServices::scoreSmash),
    HOOK(gaDataTracker::comboDisplayEnds),
    HOOK(gaDataTracker::comboDisplayStop),
    HOOK(gaEntityLauncher::makeFireSound),
    HOOK(gaFxManager::hasPipView),
    HOOK(gaFxManager::hasWarpView),
    HOOK(gaFxManager::notHub),
    HOOK(gaFxManager::players),
    HOOK(gaFlowAudioLink::archivesOpen),
    HOOK(gaFlowAudioLink::lessonDue),
    HOOK(gaGame::carHostFollows),
    HOOK(gaGame::createManagers),
    HOOK(gaGame::levelReflectionMode),
    HOOK(gaGame::pumpOnline),
    HOOK(gaGame::refreshUnlocks),
    HOOK(gaGame::splitSideBySide),
    HOOK(gaGauntletManager::frameSecondsHook),
    HOOK(gaGauntletObject::makeCueSound),
    HOOK(gaHUD::registerHubTargets),
    HOOK(gaHUDGameLink::carControlPadFollows),
    HOOK(gaHUDGameLink::playerState),
    HOOK(gaHUDGameLink::profileTouchByte),
    HOOK(gaHUDGameLink::restartEvent),
    HOOK(gaHUDGameLink::vehicleState),
    HOOK(gaHUDItemPointsLog::driverSpecialsChainEnded),
    HOOK(gaHotSeatMultiplayerManager::lookupDefaultName),
    HOOK(gaLevelAnimations::frameCountHook),
    HOOK(gaLevelAnimations::sampleTrackHook),
    HOOK(gaLevelEnvironment::explosionHook),
    HOOK(gaLevelEnvironment::raceUnderWay),
    HOOK(gaLevelEnvironment::renderingSuspended),
    HOOK(gaLevelEnvironment::screenEffectsEnabled),
    HOOK(gaLevelEnvironment::steamVentsRearm),
    HOOK(gaLevelEnvironment::steamVentsUpdate),
    HOOK(gaLevelEnvironment::wingTrailLivery),
    HOOK(gaLevelFactoryServices::addDriftTrigger),
    HOOK(gaLevelFactoryServices::addFinishLineTrigger),
    HOOK(gaLevelFactoryServices::addLightingZone),
    HOOK(gaLevelFactoryServices::addPASystem),
    HOOK(gaLevelFactoryServices::addPhysTrigger),
    HOOK(gaLevelFactoryServices::addPushPlane),
    HOOK(gaLevelFactoryServices::addRespawnPoint),
    HOOK(gaLevelFactoryServices::addSnowCuboid),
    HOOK(gaLevelFactoryServices::addSoundEmitter),
    HOOK(gaLevelFactoryServices::addVfx),
    HOOK(gaLevelFactoryServices::eventIdName),
    HOOK(gaLevelFactoryServices::messagePoints),
    HOOK(gaLevelFactoryServices::setFinishLine),
    HOOK(gaLevelFactoryServices::setHubAnchor),
    HOOK(gaLevelFactoryServices::setStartTransform),
    HOOK(gaLevelViews::addShadow),
    HOOK(gaLevelViews::addToMainView),
    HOOK(gaLevelViews::addToViews),
    HOOK(gaLevelViews::removeFromMainView),
    HOOK(gaLevelViews::removeFromViews),
    HOOK(gaNodeManager::finishStartHook),
    HOOK(gaNodeManager::forEachTrackerHook),
    HOOK(gaNodeManager::groundSnapHook),
    HOOK(gaNodeManager::raceClockHook),
    HOOK(gaNodeManager::randomWordHook),
    HOOK(gaPauseMenu::closeMainWindow),
    HOOK(gaPauseMenu::hubZoneTarget),
    HOOK(gaPickupServices::addRaceToken),
    HOOK(gaPickupServices::award),
    HOOK(gaPickupServices::countTokenPickup),
    HOOK(gaPickupServices::driverColour),
    HOOK(gaPickupServices::isCollected),
    HOOK(gaPickupServices::markCollected),
    HOOK(gaPickupServices::profileSecretCount),
    HOOK(gaPickupServices::profileTokenCount),
    HOOK(gaPickupServices::triggerTokensPlaced),
    HOOK(gaPickupServices::unlockItem),
    HOOK(gaPropBase::markBoomBarrel),
    HOOK(gaPropBase::relinkCulling),
    HOOK(gaPropBase::unlinkCulling),
    HOOK(gaPropServices::animationLength),
    HOOK(gaPropServices::breakParticles),
    HOOK(gaPropServices::cameraForward),
    HOOK(gaPropServices::cameraPositions),
    HOOK(gaPropServices::eventName),
    HOOK(gaPropServices::eventType),
    HOOK(gaPropServices::explodeDestructibles),
    HOOK(gaPropServices::explosiveKindPresent),
    HOOK(gaPropServices::firstPlayerPosition),
    HOOK(gaPropServices::frameSeconds),
    HOOK(gaPropServices::hasDestructibles),
    HOOK(gaPropServices::levelExplosion),
    HOOK(gaPropServices::makePropTrigger),
    HOOK(gaPropServices::makeVfx),
    HOOK(gaPropServices::onPropDistance),
    HOOK(gaPropServices::onPropRemoved),
    HOOK(gaPropServices::playerCount),
    HOOK(gaPropServices::playerPosition),
    HOOK(gaPropServices::playLoop),
    HOOK(gaPropServices::playSound),
    HOOK(gaPropServices::preloadSound),
    HOOK(gaPropServices::randomMT),
    HOOK(gaPropServices::randomWord),
    HOOK(gaPropServices::scorePoints),
    HOOK(gaPropServices::scrapeSource),
    HOOK(gaPropServices::spawnPooledVfx),
    HOOK(gaPropServices::startVfx),
    HOOK(gaPropServices::stopVfx),
    HOOK(gaRace::retryFromRequest),
    HOOK(gaRaceManager::hotSeatActive),
    HOOK(gaSaveGameChunkProgression::onReset),
    HOOK(gaStateManager::afterStateUpdate),
    HOOK(gaStateManager::makeStates),
    HOOK(gaSteamVentManager::createSteamSystem),
    HOOK(gaTriggerManager::propCullingPass),
    HOOK(gaTriggerPickupServices::addLevelToken),
    HOOK(gaTriggerPickupServices::applyBoost),
    HOOK(gaTriggerPickupServices::countCollected),
    HOOK(gaTriggerPickupServices::countPlaced),
    HOOK(gaTriggerPickupServices::hasTokenProp),
    HOOK(gaTriggerPickupServices::hotSeat),
    HOOK(gaTriggerPickupServices::isLocked),
    HOOK(gaTriggerPickupServices::makeToken),
    HOOK(gaTriggerPickupServices::registerToken),
    HOOK(gaTriggerProp::knockProp),
    HOOK(gaTriggerProp::propKnocked),
    HOOK(gaTriggerTripwire::barrelBreakPending),
    HOOK(gaTriggerTripwire::blowBarrel),
    HOOK(gaTriggerTripwire::makeBarrel),
    HOOK(gaUniversalServices::createEffect),
    HOOK(gaUniversalServices::createSound),
    HOOK(gaUniversalServices::effectPosition),
    HOOK(gaUniversalServices::findAnimObject),
    HOOK(gaUniversalServices::findEffect),
    HOOK(gaUniversalServices::findObstacle),
    HOOK(gaUniversalServices::placeSound),
    HOOK(gaUniversalServices::playAnimObject),
    HOOK(gaUniversalServices::playObstacle),
    HOOK(gaUniversalServices::playSound),
    HOOK(gaUniversalServices::prepareEffect),
    HOOK(gaUniversalServices::releaseSound),
    HOOK(gaUniversalServices::rewindAnimObject),
    HOOK(gaUniversalServices::rewindObstacle),
    HOOK(gaUniversalServices::setEffectActive),
    HOOK(gaUniversalServices::soundPlaying),
    HOOK(gaUniversalServices::stopAnimObject),
    HOOK(gaUniversalServices::stopObstacle),
    HOOK(gaUniversalServices::stopSound),
    HOOK(gaVehiclePhys::collectSpinners),
    HOOK(gaVehiclePhys::makeAssist),
    HOOK(wsCarTextureSource::acquire),
    HOOK(wsCarTextureSource::find),
    HOOK(wsCarTextureSource::first),
    HOOK(wsCarTextureSource::modelNameOf),
    HOOK(wsCarTextureSource::recordOf),
    HOOK(wsCarTextureSource::release),
    HOOK(wsCubeMapSource::acquire),
    HOOK(wsCubeMapSource::exists),
    HOOK(wsCubeMapSource::modelNameOf),
    HOOK(wsCubeMapSource::release),
    HOOK(wsModel::chooseMaterialShader),
    HOOK(wsRenderDevice::adapterFactory),
    HOOK(wsShader::overridesOf),
    HOOK(wsShader::shadowObjectOf),
    HOOK(wsShaderBasic3d::acquireHazeSet),
    HOOK(wsShaderBasic3d::releaseHazeSet),
    HOOK(wsShadowManager::casterOf),
    HOOK(wsShadowManager::receiverTriangles),
};

#undef HOOK

std::string withoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            // Setting i to end + 1 leaves it on the closing '/', and the loop's ++i steps past it.
            // An unterminated block comment drops the rest of the text.
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The static function-pointer members declared in one header, named with their
// enclosing classes ("gaDataTracker::comboDisplayEnds").
void scanHeader(const std::string& text, std::set<std::string>& hooks) {
    // Matches a static function-pointer member, optionally inline, and captures its name: "static
    // void (*onReset)(int);" yields "onReset". The lazy type part stops at the first "(*".
    static const std::regex hook(R"(static\s+(?:inline\s+)?[\w:<>\*&\s,]+?\(\s*\*\s*(\w+)\s*\)\s*\()");
    // Catches hooks declared through a type alias, such as "static inline MakeFn make = nullptr;",
    // which the pointer pattern above cannot see.
    static const std::regex typedHook(R"(static\s+inline\s+\w+\s+(\w+)\s*=\s*nullptr\s*;)");
    // A struct or class name followed by its opening brace before any ';', '(' or ')'. "struct X;"
    // and "struct X foo() {" do not match, but "class A : public B<C> {" does. Each match ends on
    // the brace.
    static const std::regex type(R"(\b(?:struct|class)\s+(\w+)\b[^;{()]*\{)");
    const std::string s = withoutComments(text);
    // Runs the regexes only on headers containing "(*" or "= nullptr".
    if (s.find("(*") == std::string::npos && s.find("= nullptr") == std::string::npos) return;
    std::map<size_t, std::string> opens;  // position of a type's "{" -> its name
    for (auto it = std::sregex_iterator(s.begin(), s.end(), type); it != std::sregex_iterator(); ++it)
        opens[size_t(it->position(0) + it->length(0) - 1)] = (*it)[1];
    std::map<size_t, std::string> found;
    for (const std::regex* r : {&hook, &typedHook})
        for (auto it = std::sregex_iterator(s.begin(), s.end(), *r); it != std::sregex_iterator(); ++it)
            found[size_t(it->position(0))] = (*it)[1];
    // Each open type with the brace depth at which it opened. Braces of function bodies,
    // namespaces and initialisers change depth without touching the stack, so names carry classes
    // only. "namespace n { struct A { struct B { static void (*f)(); }; }; }" gives "A::B::f".
    std::vector<std::pair<std::string, int>> stack;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (auto f = found.find(i); f != found.end()) {
            std::string name;
            for (const auto& [type, d] : stack) name += type + "::";
            hooks.insert(name + f->second);
        }
        if (s[i] == '{') {
            ++depth;
            if (auto o = opens.find(i); o != opens.end()) stack.emplace_back(o->second, depth);
        } else if (s[i] == '}') {
            // The pop is tested before the decrement: a type opened at depth 2 closes while depth
            // is still 2.
            if (!stack.empty() && stack.back().second == depth) stack.pop_back();
            --depth;
        }
    }
}

// Scans every .h under engine, game and platform of PELMAR_SOURCE_DIR, or of "." when that is
// unset, and skips a folder that does not exist. The result is one set, so a hook name declared in
// two headers counts once.
std::set<std::string> declaredHooks() {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::set<std::string> hooks;
    namespace fs = std::filesystem;
    for (const char* area : {"engine", "game", "platform"}) {
        const fs::path dir = fs::path(root ? root : ".") / area;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            scanHeader(text.str(), hooks);
        }
    }
    return hooks;
}

}  // namespace

// A two-way check. Every scanned hook must have a Slot, every Slot must still be declared, and
// every waiting entry must name a Slot. The first assert stops early, naming the variable, because
// a wrong root would scan nothing and report every Slot as no longer declared.
TEST(GameComposition, EveryDeclaredHookIsChecked) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_TRUE(root && std::filesystem::exists(std::filesystem::path(root) / "game")) << "PELMAR_SOURCE_DIR";
    const std::set<std::string> declared = declaredHooks();
    std::set<std::string> checked;
    for (const Slot& s : kSlots) checked.insert(s.name);
    for (const std::string& name : declared) EXPECT_TRUE(checked.count(name)) << name << " is declared but not checked here";
    for (const std::string& name : checked) EXPECT_TRUE(declared.count(name)) << name << " is checked but no longer declared";
    for (const Waiting& w : kWaiting) EXPECT_TRUE(checked.count(w.hook)) << w.hook << " waits but is no hook";
}

// Start-up as the game runs it, then the drag strip loaded from its sample
// scene by the real in-game loader.
class ComposedStrip : public ::testing::Test {
protected:
    // The vehicles script and the drag-strip scene go into the world's files first. The scene is
    // parsed from its text source and written as binary kvsc under the path the loader reads.
    // Factory makers are cleared so none remain from an earlier test.
    void SetUp() override {
        world.files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
        kvscScene scene;
        std::string error;
        ASSERT_TRUE(parseKvscText(levelSource("tst_d1.scene"), scene, &error)) << error;
        world.files.add("scenes/tst/tst_d1.kvsc", writeKvsc(scene));
        gaEntityManager::clearFactoryMakers();
        // As start-up: the game object, the wiring, its initialisation, the race
        // flow; then the render side's model shader hooks and the visual side's
        // context makers.
        gaGame* game = gaGame::create();
        wsInstallGameWiring();
        game->init();
        wsInstallRaceWiring();
        wsInstallVisualContextMakers(graphics);
        installModelShaderHooks();
        // The event is set up for tst_d1 with one local player in "quontel" before the loader's
        // begin() and load() run.
        gaEventSetup* setup = gaEventSetup::create();
        setup->levelName = elName("tst_d1");
        setup->trackName = elName("tst_d1");
        setup->mode = 1;
        setup->event.goals[0].type = 14;
        setup->players.clear();
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
        loader.begin();
        loader.load();
        // Set only once load() returns. If an assert stops SetUp early, TearDown does not unload a
        // level that was never loaded.
        loaded = true;
    }
    // Undoes the static state start-up left behind: the loaded level, race flow, player list,
    // physics world, factory makers, trigger hooks and level factory services. The next test in
    // this process can then compose from scratch.
    void TearDown() override {
        if (loaded) loader.unload();
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete elPhysWorld::instance();
        gaEntityManager::clearFactoryMakers();
        gaEntityManager::setTriggerHooks({});
        gaLevelFactoryServices::clear();
    }

    flowWorld world;
    wsCollisionDevice3d device;
    // Handed to the visual context makers. CrossAreaHooksReachTheirProviders also checks that it
    // is what elGraphicsDevice::instance() returns.
    wsGraphicsDevice graphics;
    gaLoaderBE loader;
    // Stays false unless SetUp completes.
    bool loaded = false;
};

// A hook not on the waiting list must be installed. A waiting hook must still be unset, so its
// line has to leave kWaiting as soon as its provider installs it. With kWaiting empty, every Slot
// must be installed.
TEST_F(ComposedStrip, EveryHookIsInstalledUnlessItsProviderIsNotBuilt) {
    std::map<std::string, std::string> waiting;
    for (const Waiting& w : kWaiting) waiting[w.hook] = w.issue;
    for (const Slot& s : kSlots) {
        const auto w = waiting.find(s.name);
        if (w == waiting.end())
            EXPECT_TRUE(s.installed()) << s.name << " is never installed";
        else
            EXPECT_FALSE(s.installed()) << s.name << " is installed: take it off the list of hooks waiting for " << w->second;
    }
}

// The level's particle makers are one table rather than single hooks, so the
// scan above does not see them: start-up fills every entry.
TEST_F(ComposedStrip, EveryLevelParticleMakerIsInstalled) {
    // All three entries must be non-null, since the hook scan does not see this table.
    const gaLevelParticleMakers& makers = gaLevelEnvironment::particleMakers();
    EXPECT_TRUE(makers.system);
    EXPECT_TRUE(makers.emitter);
    EXPECT_TRUE(makers.effect) << "the launcher's exhausts and steam leaks";
}

// A drift gate placed by the level is worth its "Points" and the points
// table's drift-gate message at value 1.
TEST_F(ComposedStrip, DriftGateFromTheSceneScoresItsPointsAndTheMessagePoints) {
    gaTriggerManager* triggers = gaTriggerManager::instance();
    ASSERT_NE(nullptr, triggers);
    gaTriggerDriftGate* gate = nullptr;
    // Takes the last drift gate among the general triggers; the scene is expected to place at
    // least one.
    for (gaTriggerBase* t : triggers->general)
        if (auto* g = dynamic_cast<gaTriggerDriftGate*>(t)) gate = g;
    ASSERT_NE(nullptr, gate);
    // The gate's points are its scene value of 1000 plus the table's drift-gate message at value
    // 1.
    EXPECT_EQ(gate->points, 1000 + gaDataTracker::getMessagePoints(gaTriggerDriftGate::kMessage, 1.0f));
    // Pins the total as well: 11000, so the table's message contributes 10000 here.
    EXPECT_EQ(gate->points, 11000);
}

// What the composition's own hooks reach: a boom barrel in a drag race ends it,
// frozen time stops the level environment, hot-seat play holds the intro, and
// the warp view is there when the game made it.
TEST_F(ComposedStrip, CrossAreaHooksReachTheirProviders) {
    gaRaceManager* race = gaRaceManager::instance();
    gaDataTracker* tracker = gaDataTracker::instance();
    ASSERT_TRUE(race && tracker);
    // Player 0 needs a stats record for the boom-barrel hook to mark the drag race finished. Both
    // flags are zeroed first, so reading 1 afterwards shows that the hook set them.
    tracker->claimStats(0);
    ASSERT_NE(nullptr, tracker->getPlayerStats(0));
    race->raceOver = race->goToResults = 0;
    gaPropBase::markBoomBarrel();
    EXPECT_EQ(1, race->raceOver);
    EXPECT_EQ(1, race->goToResults);
    EXPECT_EQ(1, tracker->getPlayerStats(0)->dragRaceFinished);

    elGraphicsDevice* device = elGraphicsDevice::instance();
    ASSERT_EQ(static_cast<elGraphicsDevice*>(&graphics), device);
    EXPECT_FALSE(gaLevelEnvironment::renderingSuspended());
    // Freezing time must make renderingSuspended report true. The flag is restored so later calls
    // see an unfrozen device.
    device->timeFrozen = 1;
    EXPECT_TRUE(gaLevelEnvironment::renderingSuspended());
    device->timeFrozen = 0;

    // The hot-seat manager is created here because start-up does not make one. hotSeatActive must
    // follow its active flag both ways, and the flag is left at 0.
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::create();
    ASSERT_NE(nullptr, hotSeat);
    hotSeat->active = 0;
    EXPECT_FALSE(gaRaceManager::hotSeatActive());
    hotSeat->active = 1;
    EXPECT_TRUE(gaRaceManager::hotSeatActive());
    hotSeat->active = 0;

    gaGame* game = gaGame::instance();
    ASSERT_NE(nullptr, game);
    // The third argument decides the warp view: views built without it leave hasWarpView false,
    // and with it true.
    game->createViews(1, false, false, false);
    EXPECT_FALSE(gaFxManager::hasWarpView());
    game->createViews(1, false, true, false);
    EXPECT_TRUE(gaFxManager::hasWarpView());
}
