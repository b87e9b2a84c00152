// A scene-link double that keeps every reply line sent through it.
#pragma once
#include <string>
#include <vector>

#include "engine/link/scenelink.h"

class FakeSceneLink : public elSceneLink, public elSingleton<elSceneLink> {
public:
    std::vector<std::string> sent;
    FakeSceneLink() : elSingleton<elSceneLink>(this) {}
    void stop() override {}
    void sendLine(const char* text) override { sent.emplace_back(text); }
};
