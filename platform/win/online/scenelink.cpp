/*
 * Builds the scene link once, with its link manager and engine listener at the head of the
 * listener order. Each frame it hands the line server's received lines to the listeners, and
 * destruction stops the server before deleting both listeners.
 */
#include "platform/win/online/scenelink.h"

#include "engine/link/enginelistener.h"
#include "engine/link/linkmanager.h"

wsSceneLink* wsSceneLink::create() {
    if (!elSceneLink::instance()) new wsSceneLink();
    return instance();
}

wsSceneLink::wsSceneLink() : elSingleton<elSceneLink>(this) {
    // The link manager answers first, the engine listener second, whatever
    // listeners (fly cameras) were made before.
    linkManager = new elLinkManager();
    engineListener = new elSceneLinkEngineListener();
    elSceneLink::placeListener(linkManager, 0);
    elSceneLink::placeListener(engineListener, 1);
}

wsSceneLink::~wsSceneLink() {
    server.stopServing();
    delete engineListener;
    delete linkManager;
}

size_t wsSceneLink::pumpLines() {
    pending.clear();
    server.takeLines(pending);
    for (const std::string& line : pending) elSceneLink::dispatch(line.c_str());
    // Counted before the clear, so the caller learns how many lines were dispatched.
    const size_t taken = pending.size();
    pending.clear();
    return taken;
}
