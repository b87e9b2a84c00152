// The main game thread's start-up, frame steps and shutdown over the engine objects.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win/core/mainthread.h"
#include "platform/win/graphics/capture/capturerequests.h"

class elPhysics;
class wsRenderSide;
class wsThreadProxy;

// Switches read from the lower-cased command line by the main game thread.
extern uint8_t g_statisticsResetSwitch;
extern uint8_t g_sceneLinkSwitch;
// The one physics interface object, made by the main game thread.
extern elPhysics* g_physicsInterface;

// Hooks the car damage needs of the visual resources.
void wsInstallCarDamageWiring();
// The race cameras' animated paths read through the visual resources.
void wsInstallCameraPathWiring();
// The game's text lookups read the string tables.
void wsInstallStringWiring();

class wsEngineServices : public wsMainThreadServices {
public:
    explicit wsEngineServices(wsRenderSide* render) : m_render(render) {}

    bool startUp(const char* commandLine) override;
    bool quitRequested() override;
    void requestQuit() override;
    elGame* game() override;

    float frameSeconds() override;
    void refreshWindowFlags() override;
    void updateInput(float seconds) override;
    bool takeCloseRequest() override;
    void updateGame(int32_t steps, float seconds) override;
    void updateScreenFades(int32_t steps, float seconds) override;
    void updateAudio(int32_t steps, float seconds) override;
    uint32_t endFrame() override;
    void dispatchLoads() override;
    void pollLeaderboard() override;
    void runOnlineCallbacks() override;
    void publishProfile() override;
    void shutDown() override;

private:
    // Stops what the start-up started before it failed (the loading-screen renderer
    // and the render side's frame work).
    void abandonStartUp();

    wsRenderSide* m_render;
    wsThreadProxy* m_proxy = nullptr;
    bool m_traceFrames = false;
    uint32_t m_frames = 0;
    // Pictures PELMAR_CAPTURE asks for, by frame.
    std::vector<wsCaptureRequest> m_captures;
    // PELMAR_DRAW_EVERY: with the fixed step, frames (away from the pictures)
    // are filled in full only every m_drawEvery-th (0: all).
    uint32_t m_drawEvery = 0;
};
