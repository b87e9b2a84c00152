// A link manager with the model and particle factories listed, a default
// view with a camera, and the replies the commands send.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/link/enginelistener.h"
#include "engine/link/linkmanager.h"
#include "engine/link/visuallink.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakescenelink.h"

// Records each call in order: the model token's text, and each mip bias as "material=bias" with
// std::to_string's six decimals, so a bias of 0.5 on "water" is kept as "water=0.500000".
class RecordingDevice : public FakeGraphicsDevice {
public:
    // The boolean argument is ignored; only the token text is stored.
    void loadModel(const elModelResource& token, bool) override { models.push_back(token.c_str()); }
    void setMaterialMipBias(const char* material, float bias) override {
        mipBiases.push_back(std::string(material) + "=" + std::to_string(bias));
    }
    std::vector<std::string> models;
    std::vector<std::string> mipBiases;
};

class LinkFixture : public ::testing::Test {
protected:
    // The "main" view is created and its pending registration merged before any listener is
    // placed. The link manager takes listener slot 0 and the engine listener slot 1. The particle
    // and visual link managers are created last.
    void SetUp() override {
        elParticleEmitter::holdSeed(7);
        view = new elViewport("main", 0, 64, 0, 0);
        elViewportManager::instance().mergePending();
        manager = new elLinkManager();
        engine = new elSceneLinkEngineListener();
        elSceneLink::placeListener(manager, 0);
        elSceneLink::placeListener(engine, 1);
        elParticleManager::create();
        elVisualLinkManager::create();
    }
    // Undoes SetUp. Each live emitter releases its visual before the particle manager is cleared,
    // and the listeners are deleted before the view is reset. The seed is released last.
    void TearDown() override {
        for (const elSSP<elParticleEmitterLink>& l : elParticleManager::instance().links)
            if (l->emitter) l->emitter->releaseVisual();
        elParticleManager::instance().clear();
        // instance() can return null, so visual links are only dropped when that manager exists.
        if (elVisualLinkManager* models = elVisualLinkManager::instance()) {
            std::vector<elSSP<elLink>> gone;
            // The swap empties the manager's list at once; the old links are destroyed when `gone`
            // leaves scope at the closing brace.
            gone.swap(models->links);
        }
        delete engine;
        delete manager;
        view.reset();
        elParticleEmitter::releaseSeed();
    }
    // The replies one line brings, joined.
    std::string run(const char* line, bool* handled = nullptr) {
        // Clearing first means the result holds only this line's replies, for example "OK\r\n;"
        // for a single OK. `handled` receives dispatch's return value when it is non-null.
        link.sent.clear();
        const bool h = elSceneLink::dispatch(line);
        if (handled) *handled = h;
        std::string all;
        for (const std::string& s : link.sent) all += s;
        return all;
    }
    // Valid only between SetUp and TearDown, which create and delete the manager.
    elLinkManager& links() { return *manager; }

    RecordingDevice device;
    FakeSceneLink link;
    elSSP<elViewport> view;
    elLinkManager* manager = nullptr;
    elSceneLinkEngineListener* engine = nullptr;
};
