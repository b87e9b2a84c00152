#include "platform/win/main/engineservices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/warmup.h"
#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/link/modelviewer.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/physics.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/dev/devstates.h"
#include "game/base/game.h"
#include "game/flow/stateboot.h"
#include "game/base/statemanager.h"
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
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/keyscript.h"
#include "platform/win/main/gamecomposition.h"
#include "platform/win/main/renderside.h"
#include "platform/win/online/network.h"
#include "platform/win/online/scenelink.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/physdrawadapter.h"
#include "platform/win/visual/resources/visualresources.h"

uint8_t g_statisticsResetSwitch = 0;
uint8_t g_sceneLinkSwitch = 0;
elPhysics* g_physicsInterface = nullptr;

namespace {
// The live link's line server, held by the scene link: an editor on this
// machine connects to it.
wsSimpleTCP* g_sceneLinkServer = nullptr;

// The port from PELMAR_SCENELINK_PORT (0: one the system picks), else the
// fixed one; false for a value that is not a port.
bool sceneLinkPort(uint16_t& port) {
    port = kSceneLinkPort;
    const char* text = std::getenv("PELMAR_SCENELINK_PORT");
    if (!text || !*text) return true;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

void startSceneLinkServer() {
    wsSceneLink* link = wsSceneLink::create();
    g_sceneLinkServer = &link->server;
    uint16_t port = 0;
    if (!sceneLinkPort(port)) {
        std::fprintf(stderr, "pelmar: PELMAR_SCENELINK_PORT is not a port number; the scene link does not listen\n");
        return;
    }
    if (!link->startServing(port)) {
        std::fprintf(stderr, "pelmar: the scene link cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return;
    }
    std::fprintf(stderr, "pelmar: scene link listening on 127.0.0.1:%u\n", unsigned(link->servingPort()));
}

void stopSceneLinkServer() {
    // The server's thread is joined when the scene link goes.
    g_sceneLinkServer = nullptr;
    delete wsSceneLink::instance();
}

bool has(const char* commandLine, const char* word) { return std::strstr(commandLine, word) != nullptr; }
}  // namespace

void wsEngineServices::abandonStartUp() {
    if (wsGraphicsDevice* graphics = wsGraphicsDevice::instance()) graphics->shutdown();
}

bool wsEngineServices::startUp(const char* commandLine) {
    const char* trace = std::getenv("PELMAR_TRACE_FRAMES");
    m_traceFrames = trace && *trace && std::strcmp(trace, "0") != 0;

    // Likewise a capture list that cannot be read.
    std::string captureError;
    if (!parseCaptureRequests(std::getenv("PELMAR_CAPTURE"), m_captures, captureError)) {
        std::fprintf(stderr, "pelmar: %s\n", captureError.c_str());
        return false;
    }
    wsRenderDevice::traceCaptures = m_traceFrames;
    // A window picture writes the frame's draw list beside it, which needs the
    // sprites' names and texts.
    for (const wsCaptureRequest& r : m_captures)
        if (r.window) wsDrawList::keepNames = true;
    // A run with the fixed step may fill only every n-th frame (away from its
    // pictures, if it takes any) in full: the software GL driver of unattended
    // runs spends most of such a run drawing frames nobody looks at.
    if (const char* every = std::getenv("PELMAR_DRAW_EVERY"); every && host::fixedStep().on)
        m_drawEvery = static_cast<uint32_t>(std::strtoul(every, nullptr, 10));

    // A pad script that cannot be read stops the start: an unattended run
    // must not go on without the input it was given.
    std::string padError;
    if (!hostpad::installPadScriptFromEnvironment(padError)) {
        std::fprintf(stderr, "pelmar: %s\n", padError.c_str());
        return false;
    }

    std::string keyError;
    if (!wsInstallKeyScriptFromEnvironment(keyError)) {
        std::fprintf(stderr, "pelmar: %s\n", keyError.c_str());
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
    // The render side was made before the packs were mounted.
    if (graphics) graphics->loadPackTextures();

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
    wsInstallGameWiring();
    if (game && host::fixedStep().on) game->holdSeed(host::fixedStep().seed);
    if (host::fixedStep().on) elParticleEmitter::holdSeed(host::fixedStep().seed);
    if (!elModelViewer::instance() && game) {
        game->init();
        wsInstallRaceWiring();
        // The scene link, the debug launch menu and the vehicle test.
        gaInstallDevStates();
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
    if (wsInputManager* input = wsInputManager::instance()) {
        wsAdvanceKeyScript(seconds, *input);
        input->update(seconds);
    }
}

bool wsEngineServices::takeCloseRequest() {
    wsWindow* window = wsWindow::instancePointer;
    bool requested = window && window->takeCloseRequest();
    if (requested && m_traceFrames) std::fprintf(stderr, "pelmar: close requested\n");
    return requested;
}

void wsEngineServices::updateGame(int32_t steps, float seconds) {
    // The editor's lines, in arrival order, before the game's step.
    if (g_sceneLinkServer)
        if (wsSceneLink* link = wsSceneLink::instance()) link->pumpLines();
    if (elModelViewer* viewer = elModelViewer::instance())
        viewer->update(steps, seconds);
    else if (gaGame* game = gaGame::instance())
        game->update(steps, seconds);
}

void wsEngineServices::updateScreenFades(int32_t steps, float seconds) {
    if (elScreenFade* fade = elScreenFade::instance()) fade->update(steps, seconds);
}

void wsEngineServices::updateAudio(int32_t steps, float seconds) {
    if (wsAudioManager* audio = wsAudioManager::instance()) audio->update(steps, seconds);
}

uint32_t wsEngineServices::endFrame() {
    wsGraphicsDevice* graphics = wsGraphicsDevice::instance();
    // The pictures due in the frame recorded now, the one traced next.
    const uint32_t pictures = m_captures.empty() ? 0 : issueCaptureRequests(m_captures, m_frames + 1);
    if (graphics && !fixedStepRunDraws(m_captures, m_frames + 1, m_drawEvery)) graphics->thinNextDraw();
    // The loading renderer's frames are thinned only while no picture is near
    // (a picture it takes then follows frames drawn in full, as the game's do);
    // it counts its own frames for the one in m_drawEvery it fills.
    if (graphics && m_drawEvery > 1) {
        constexpr uint32_t kOnlyNearPictures = UINT32_MAX;
        const bool pictureNear = fixedStepRunDraws(m_captures, m_frames + 1, kOnlyNearPictures);
        graphics->thinLoadingFrames(pictureNear ? 0 : m_drawEvery);
    }
    uint32_t steps = graphics ? graphics->endFrame() : 1;
    // The game goes on only once the picture is on disk, so what it shows does
    // not depend on how the threads met (a loading page's picture is taken by
    // the loading renderer on its own clock; a record left undrawn when the
    // frames are drained would be dropped).
    if (pictures && graphics && !graphics->waitForPicturesDrawn(60000))
        std::fprintf(stderr, "pelmar: a picture asked for at frame %u was not drawn within a minute\n", m_frames + 1);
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
