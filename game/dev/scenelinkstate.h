// gaSceneLink (state 50): the game shows only what the external editor builds
// over the live link: an empty view with a camera, a light and a free-fly
// camera, the link factories, and a debug list of the camera position and
// the link tree. Entered from the boot state when the command line holds
// "-scenelink"; nothing in it leaves.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "game/base/state.h"
#include "game/base/statemanager.h"

class elLink;
class elViewport;
class gaCameraFly;

class gaSceneLink : public gaState {
public:
    static constexpr int32_t kId = kStateSceneLink;

    gaSceneLink();
    ~gaSceneLink() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaSceneLink"; }

    // Makes the link factories when absent: particle, screen, text, model.
    static void makeLinkFactories();
    // The debug lines of the frame: the camera, "Links:", then the link tree.
    void buildDebugLines(std::vector<std::string>& out) const;

    elSSP<elViewport> view;
    elSSP<elSSPBase> second;  // released with the view
    elVec3 lightDirection{0.0f, 0.0f, 1.0f};
    std::unique_ptr<gaCameraFly> flyCamera;
    // The camera transform the fly camera wrote last.
    elMatrix43 cameraWritten;
    // The lines drawn last update.
    std::vector<std::string> debugLines;

private:
    static void addTree(std::vector<std::string>& out, elLink* link, int depth);
};
