#include "engine/link/scenelink.h"

wsSceneLink* wsSceneLink::create() {
    if (!elSceneLink::instance()) new wsSceneLink();
    return static_cast<wsSceneLink*>(elSceneLink::instance());
}

wsSceneLink::wsSceneLink() : elSingleton<elSceneLink>(this) {}

wsSceneLink::~wsSceneLink() = default;
