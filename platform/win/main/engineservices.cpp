#include "platform/win/main/engineservices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/warmup.h"
#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/link/modelviewer.h"
#include "engine/link/scenelink.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/physics.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/destructibles/damagefactory.h"
#include "game/effects/particles/levelparticlemakers.h"
#include "game/flow/game.h"
#include "game/flow/loaders/raceflow.h"
#include "game/flow/stateboot.h"
#include "game/flow/statemanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/props/propfactory.h"
#include "game/trigger/triggerscenefactories.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/messagebox.h"
#include "platform/host/pad/padscript.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/core/savedevice.h"
#include "platform/win/core/system.h"
#include "platform/win/core/threadproxy.h"
#include "platform/win/core/window.h"
#include "platform/win/effects/decalcontext.h"
#include "platform/win/effects/flarecontext.h"
#include "platform/win/effects/particlecontext.h"
#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/main/renderside.h"
#include "platform/win/online/network.h"
#include "platform/win/online/simpletcp.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/physdrawadapter.h"
#include "platform/win/visual/resources/visualresources.h"

uint8_t g_statisticsResetSwitch = 0;
uint8_t g_sceneLinkSwitch = 0;
elPhysics* g_physicsInterface = nullptr;

namespace {
// The live link's line server: an editor on this machine connects to it.
wsSimpleTCP* g_sceneLinkServer = nullptr;

void startSceneLinkServer() {
    if (!g_sceneLinkServer) g_sceneLinkServer = new wsSimpleTCP();
    if (!g_sceneLinkServer->startServing(kSceneLinkPort))
        std::fprintf(stderr, "pelmar: the scene link cannot listen on 127.0.0.1:%u\n", unsigned(kSceneLinkPort));
}

void stopSceneLinkServer() {
    delete g_sceneLinkServer;
    g_sceneLinkServer = nullptr;
}

bool has(const char* commandLine, const char* word) { return std::strstr(commandLine, word) != nullptr; }
}  // namespace

void wsEngineServices::abandonStartUp() {
    if (wsGraphicsDevice* graphics = wsGraphicsDevice::instance()) graphics->shutdown();
}

bool wsEngineServices::startUp(const char* commandLine) {
    const char* trace = std::getenv("PELMAR_TRACE_FRAMES");
    m_traceFrames = trace && *trace && std::strcmp(trace, "0") != 0;

    // A pad script that cannot be read stops the start: an unattended run
    // must not go on without the input it was given.
    std::string padError;
    if (!hostpad::installPadScriptFromEnvironment(padError)) {
        std::fprintf(stderr, "pelmar: %s\n", padError.c_str());
        return false;
    }

    createGraphicsDevice();
    wsGraphicsDevice* graphics = wsGraphicsDevice::instance();
    // The device reaches models, visibility sets, texture sets and animations through the visual side.
    if (graphics) graphics->setResourceAccess(&wsVisualResources::instance());
    // Visuals reach the frame through the visual side's rendering contexts.
    if (graphics) wsInstallVisualContextMakers(*graphics);
    if (graphics) wsInstallParticleContextMaker(*graphics);
    if (graphics) wsDecalContext::installMaker(*graphics);
    if (graphics) wsPostFxFlareContext::installMaker(*graphics);
    if (graphics && m_render) graphics->attachRenderer(&m_render->handOver(), m_render->displayIntervalMs());
    wsDrawPrim::create();
    // Physics and collision debug drawing goes to the debug primitive drawer.
    elPhysDrawSink::set(&wsPhysDrawAdapter::instance());
    wsAudioManager::create();
    wsCollisionDevice3d::create();
    wsNetwork::create();
    wsSceneLink::create();
    elStringManager::createInstance();
    if (!elScreenFade::instance()) new elScreenFade();
    elUIManager::createInstance();
    getThreadProfiles();
    if (wsInputManager* input = wsInputManager::instance()) input->createDevices();
    setWarmUpSteps(&wsGraphicsDevice::reserveRegistries, &wsGraphicsDevice::createDecalRegistry);
    warmUpPools();

    // Frames keep reaching the primary thread while the game loads.
    if (graphics && graphics->startLoadingRendererThread()) graphics->startLoadingRenderer(nullptr);

    wsFileManager* files = wsFileManager::instance();
    if (!files || !files->mountPacks()) {
        abandonStartUp();
        gaGame* game = gaGame::create();
        host::showMessageBox(files ? files->getErrorText() : "", game ? game->getTitle() : "",
                             host::MessageBoxIcon::Error);
        return false;
    }

    g_statisticsResetSwitch = has(commandLine, "-steamreset") ? 1 : 0;
    // The online statistics start with their database in the save folder.
    wsNetworkLeaderboard* leaderboard = wsNetworkLeaderboard::instance();
    wsSaveDevice* saveDevice = wsSaveDevice::get();
    if (!leaderboard || !leaderboard->initStatistics(saveDevice ? saveDevice->getFolderPath().c_str() : ".")) {
        abandonStartUp();
        return false;
    }
    if (g_statisticsResetSwitch) leaderboard->resetAllStats();

    if (wsAudioManager* audio = wsAudioManager::instance()) audio->init();
    if (!g_physicsInterface) g_physicsInterface = new elPhysics();

    if (has(commandLine, "-modelviewer") || has(commandLine, ".bdae")) elModelViewer::create(commandLine);
    g_sceneLinkSwitch = has(commandLine, "-scenelink") ? 1 : 0;
    if (g_sceneLinkSwitch) startSceneLinkServer();
    gaStateBoot::sceneLinkSwitch = g_sceneLinkSwitch != 0;
    gaStateManager::traceChanges = m_traceFrames;

    gaGame* game = gaGame::create();
    // The level's entity factories take the place of the stand-ins, and its objects
    // reach the game's views, generator and step time.
    gaInstallLevelFactories();
    installTriggerFactories();
    gaInstallLevelGameHooks();
    gaInstallPropWiring();
    gaInstallDestructiblesWiring();
    wsInstallCarDamageWiring();
    wsInstallCameraPathWiring();
    wsInstallStringWiring();
    // The particle systems, their makers and the cars' sparks.
    gaInstallEffects();
    if (game && host::fixedStep().on) game->holdSeed(host::fixedStep().seed);
    if (host::fixedStep().on) elParticleEmitter::holdSeed(host::fixedStep().seed);
    if (!elModelViewer::instance() && game) {
        game->init();
        gaRaceFlow::install();
        if (m_traceFrames) wsVisualResources::traceRoom();
    }
    if (has(commandLine, "-mutesound") || has(commandLine, "-nosound"))
        if (wsAudioManager* audio = wsAudioManager::instance()) audio->muted = 1;

    if (game) {
        m_proxy = new wsThreadProxy(game);
        game->proxy = m_proxy;
    }
    if (m_traceFrames) {
        std::fprintf(stderr, "pelmar: started%s%s\n", wsAudioManager::instance() && wsAudioManager::instance()->muted ? " muted" : "",
                     elModelViewer::instance() ? " modelviewer" : "");
    }
    return true;
}

bool wsEngineServices::quitRequested() {
    wsSystem* system = wsSystem::instance();
    return !system || system->quitRequested();
}

void wsEngineServices::requestQuit() {
    if (wsSystem* system = wsSystem::instance()) system->requestQuit();
}

elGame* wsEngineServices::game() { return gaGame::instance(); }

float wsEngineServices::frameSeconds() {
    if (host::fixedStep().on) return host::fixedStep().seconds;
    wsGraphicsDevice* graphics = wsGraphicsDevice::instance();
    return graphics ? graphics->getFrameSeconds() : 1.0f / 60.0f;
}

void wsEngineServices::refreshWindowFlags() {
    wsWindow* window = wsWindow::instancePointer;
    wsSystem* system = wsSystem::instance();
    if (!window || !system) return;
    bool minimised = window->isMinimised();
    system->setWindowFlags(window->isForeground(), minimised);
}

void wsEngineServices::updateInput(float seconds) {
    hostpad::advancePadScript(seconds);
    if (wsInputManager* input = wsInputManager::instance()) input->update(seconds);
}

bool wsEngineServices::takeCloseRequest() {
    wsWindow* window = wsWindow::instancePointer;
    bool requested = window && window->takeCloseRequest();
    if (requested && m_traceFrames) std::fprintf(stderr, "pelmar: close requested\n");
    return requested;
}

void wsEngineServices::updateGame(int32_t steps, float seconds) {
    if (elModelViewer* viewer = elModelViewer::instance())
        viewer->update(steps, seconds);
    else if (gaGame* game = gaGame::instance())
        game->update(steps, seconds);
    // The emitters the live link made run once per frame with the frame's time.
    elParticleManager::instance().update(seconds);
}

void wsEngineServices::updateScreenFades(int32_t steps, float seconds) {
    if (elScreenFade* fade = elScreenFade::instance()) fade->update(steps, seconds);
}

void wsEngineServices::updateAudio(int32_t steps, float seconds) {
    if (wsAudioManager* audio = wsAudioManager::instance()) audio->update(steps, seconds);
}

uint32_t wsEngineServices::endFrame() {
    wsGraphicsDevice* graphics = wsGraphicsDevice::instance();
    uint32_t steps = graphics ? graphics->endFrame() : 1;
    if (host::fixedStep().on) steps = host::fixedStep().steps;
    if (m_traceFrames) std::fprintf(stderr, "pelmar: frame %u\n", ++m_frames);
    return steps;
}

void wsEngineServices::dispatchLoads() {
    if (wsFileManager* files = wsFileManager::instance()) files->dispatchLoadClients();
}

void wsEngineServices::pollLeaderboard() {
    if (wsNetworkLeaderboard* leaderboard = wsNetworkLeaderboard::instance()) leaderboard->storeIfNeeded();
}

void wsEngineServices::runOnlineCallbacks() { ::runOnlineCallbacks(); }

void wsEngineServices::publishProfile() { publishThreadProfile(0); }

void wsEngineServices::shutDown() {
    // Only a proxy that was made is stopped.
    if (m_proxy) m_proxy->stop();
    if (elSceneLink* link = elSceneLink::instance()) link->stop();
    stopSceneLinkServer();
    if (wsGraphicsDevice* graphics = wsGraphicsDevice::instance()) graphics->shutdown();
    shutdownOnlineClient();
    // Sounds hold wave batches read through the file manager: they go first.
    delete wsAudioManager::instance();
    if (wsAudioBatchRegistry::exists()) {
        wsAudioBatchRegistry::instance().freeAll(true);
        wsAudioBatchRegistry::destroyInstance();
    }
    if (wsFileManager* files = wsFileManager::instance()) files->shutdown();
    if (m_traceFrames) std::fprintf(stderr, "pelmar: main thread done\n");
}
