#include "engine/link/scenelink.h"

#include <algorithm>

elSceneLink::listener::listener() { s_listeners.push_back(this); }

elSceneLink::listener::~listener() {
    auto it = std::find(s_listeners.begin(), s_listeners.end(), this);
    if (it != s_listeners.end()) s_listeners.erase(it);
}

void elSceneLink::send(const char* text) {
    if (elSceneLink* link = instance()) link->sendLine(text);
}

bool elSceneLink::dispatch(const char* line) {
    // A listener may come or go while it handles the line: walk a copy, and
    // skip those that left meanwhile.
    const std::vector<listener*> all = s_listeners;
    bool handled = false;
    for (listener* l : all) {
        if (std::find(s_listeners.begin(), s_listeners.end(), l) == s_listeners.end()) continue;
        if (l->handleCommand(line)) handled = true;
    }
    return handled;
}

wsSceneLink* wsSceneLink::create() {
    if (!elSceneLink::instance()) new wsSceneLink();
    return static_cast<wsSceneLink*>(elSceneLink::instance());
}

wsSceneLink::wsSceneLink() : elSingleton<elSceneLink>(this) {}

wsSceneLink::~wsSceneLink() = default;
