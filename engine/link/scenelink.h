// The scene-link server through which an external editor reaches live objects. The
// listener arrives with the live link; until then the server starts and stops empty.
#pragma once
#include "engine/core/singleton.h"

class elSceneLink {
public:
    virtual ~elSceneLink() = default;
    virtual void stop() = 0;
    static elSceneLink* instance() { return elSingleton<elSceneLink>::instance(); }
};

class wsSceneLink : public elSceneLink, public elSingleton<elSceneLink> {
public:
    static wsSceneLink* create();
    wsSceneLink();
    ~wsSceneLink() override;
    // Nothing to stop on this platform.
    void stop() override {}
};
