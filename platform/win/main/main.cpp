// The program's entry: the primary thread's start-up, its message and render loop, and
// the orderly shutdown.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/clock.h"
#include "game/base/game.h"
#include "platform/host/os/counter.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/instancelock.h"
#include "platform/host/os/messagebox.h"
#include "platform/host/os/virtualmemory.h"
#include "platform/host/window/window.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/core/mainthread.h"
#include "platform/win/core/memory.h"
#include "platform/win/core/savedevice.h"
#include "platform/win/core/system.h"
#include "platform/win/core/window.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/main/engineservices.h"
#include "platform/win/main/renderside.h"
#include "platform/win/online/network.h"

namespace {

constexpr int kExitFailure = -1;
constexpr int kExitSecondInstance = -2;
// The C library's own starting bound for mapped blocks; smaller blocks come
// from its heap as before.
constexpr size_t kLibraryMappedBlock = 128 * 1024;

host::InstanceLock g_instanceLock;

// Progress lines on stderr for tests and diagnosis, only when PELMAR_TRACE_FRAMES is set.
void trace(const char* line) {
    const char* on = std::getenv("PELMAR_TRACE_FRAMES");
    if (on && *on && std::strcmp(on, "0") != 0) std::fprintf(stderr, "pelmar: %s\n", line);
}

void installWindowHooks(wsWindow& window) {
    window.hooks.activate = [] {
        if (wsInputManager* input = wsInputManager::instance()) input->activate();
    };
    window.hooks.deactivate = [] {
        if (wsInputManager* input = wsInputManager::instance()) input->deactivate();
    };
    window.hooks.setKey = [](unsigned code, bool down) {
        if (wsInputManager* input = wsInputManager::instance()) input->setKey(code, down);
    };
    window.hooks.mouseMessage = [](unsigned message, unsigned wparam) {
        if (wsInputManager* input = wsInputManager::instance()) input->onMouseMessage(message, wparam);
    };
    window.hooks.toggleFullScreen = [] {
        if (wsRenderSide* render = wsRenderSide::instance()) render->toggleFullScreen();
    };
}

// Takes the save folder's lock: 0 when the game may start (with the lock, or
// without it where the folder cannot hold one, which is said), else the exit
// code of a refused start, with its cause said.
int lockTheSaveFolder(const std::string& folder) {
    switch (g_instanceLock.acquire(folder, "PELMAR")) {
        case host::InstanceLockResult::Acquired: return 0;
        case host::InstanceLockResult::AlreadyHeld:
            std::fprintf(stderr, "pelmar: another copy of the game is running (it holds the lock file %s)\n",
                         g_instanceLock.path().c_str());
            return kExitSecondInstance;
        case host::InstanceLockResult::Refused:
            std::fprintf(stderr,
                         "pelmar: the game does not start: the lock file %s, which keeps a second copy off the same "
                         "profile, cannot be used: %s\n",
                         g_instanceLock.path().c_str(), g_instanceLock.failure().c_str());
            return kExitFailure;
        case host::InstanceLockResult::Unavailable: break;
    }
    if (folder.empty())
        std::fprintf(stderr,
                     "pelmar: no save folder is known, so nothing keeps a second copy off the profile; the game "
                     "starts without the lock\n");
    else
        std::fprintf(stderr,
                     "pelmar: the save folder %s cannot hold the lock file %s, which keeps a second copy off the same "
                     "profile (%s); the game starts without it\n",
                     folder.c_str(), g_instanceLock.path().c_str(), g_instanceLock.failure().c_str());
    return 0;
}

}  // namespace

int WinMain(void* instance, void*, const char* commandLine, int showCommand) {
    // From the start, SIGINT/SIGTERM only ask for a close; it reaches the window once
    // there is one.
    host::installCloseSignalHandlers();
    int64_t frequency = 0;
    if (!host::queryCounterFrequency(frequency)) {
        host::showMessageBox(
            "This game requires that a high-resolution performance counter is available, however none was "
            "detected. The game will now exit.",
            "Error", host::MessageBoxIcon::Error);
        return kExitFailure;
    }
    elSetCounterSource(&host::queryCounter, static_cast<double>(frequency) / 1'000'000.0);
    elSetFixedStepRun(host::fixedStep().on);

    // Blocks of the C library from this size up (the graphics driver's textures
    // above all) are mapped one by one and given back when freed.
    host::mapLargeLibraryBlocks(kLibraryMappedBlock);
    heapInit();

    std::string lowered = commandLine ? commandLine : "";
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

    wsSystem::create();
    wsInputManager::create();
    if (wsSystem* system = wsSystem::instance())
        system->padPollingHook = [](bool on) {
            if (wsInputManager* input = wsInputManager::instance()) input->restrictPadPolling(on);
        };
    wsFileManager* files = wsFileManager::create();
    if (!files) files = wsFileManager::instance();
    if (!files || !files->initDataRoot()) {
        host::showMessageBox(files ? files->getErrorText() : "", "", host::MessageBoxIcon::Error);
        return kExitFailure;
    }

    // The save folder and the online client's failure message take the game's
    // title, so the game object is made first.
    gaGame* game = gaGame::create();
    if (!startOnlineClient(game ? game->getTitle() : "")) return kExitFailure;

    wsSaveDevice* save = wsSaveDevice::create();
    if (save) save->resolveFolder();
    // One copy at a time on a profile: the lock lives in the save folder, so
    // copies started from different sessions still meet it.
    if (const int refused = lockTheSaveFolder(save ? save->getFolderPath() : std::string())) return refused;

    if (game) game->preInit();

    // The window record exists before the render side opens it, so its procedure
    // reaches the input manager from the first message.
    if (!wsWindow::instancePointer) wsWindow::instancePointer = new wsWindow();
    installWindowHooks(*wsWindow::instancePointer);
    wsRenderSide* render = wsRenderSide::create(*wsWindow::instancePointer);
    if (!render->init(instance, lowered.c_str(), showCommand)) {
        if (wsSystem* system = wsSystem::instance()) system->requestQuit();
        return kExitFailure;
    }
    trace("window open");

    static wsEngineServices services(render);
    wsMainThread* mainThread = wsMainThread::create();
    mainThread->services = &services;
    mainThread->commandLine = lowered.c_str();
    if (!mainThread->start(false)) {
        render->shutdown();
        return kExitFailure;
    }

    wsSystem* system = wsSystem::instance();
    while (!system->quitRequested()) {
        pumpMessages();
        if (system->quitRequested()) break;
        if (mainThread->waitForExit(0)) break;
        render->renderFrame();
    }

    render->requestStop();
    mainThread->waitForExit(host::kWaitForever);
    render->shutdown();

    // A main game thread that failed makes the process fail too.
    uint32_t threadCode = 0;
    if (mainThread->handle && mainThread->handle->exitCode(threadCode) && threadCode != 0) return kExitFailure;
    return 0;
}

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine.push_back(' ');
        commandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
