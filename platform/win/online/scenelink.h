// wsSceneLink: the live link over the one-client line server. Made once at
// start-up; it makes the link manager and the engine listener, which answer
// first. The server listens only when the command line asks for the link.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/link/scenelink.h"
#include "platform/win/online/simpletcp.h"

class elLinkManager;
class elSceneLinkEngineListener;

class wsSceneLink : public elSceneLink, public elSingleton<elSceneLink> {
public:
    static wsSceneLink* create();
    static wsSceneLink* instance() { return static_cast<wsSceneLink*>(elSceneLink::instance()); }

    wsSceneLink();
    ~wsSceneLink() override;

    bool isListening() override { return server.servingPort() != 0; }
    bool isClientConnected() override { return server.hasClient(); }
    // Nothing to stop on this platform: the server goes with the link.
    void stop() override {}
    void sendLine(const char* text) override { server.send(text); }

    // Starts serving on 127.0.0.1 at the port (0: one the system picks).
    bool startServing(uint16_t port) { return server.startServing(port); }
    uint16_t servingPort() const { return server.servingPort(); }
    // Takes the received lines in arrival order and offers each to the
    // listeners until one handles it. Main game thread, once per frame.
    // The number of lines taken.
    size_t pumpLines();

    wsSimpleTCP server;
    elLinkManager* linkManager = nullptr;
    elSceneLinkEngineListener* engineListener = nullptr;

private:
    std::vector<std::string> pending;
};
