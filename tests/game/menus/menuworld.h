// What the menu tests stand on: the UI manager with the sprite table and a small
// font in every slot, input and audio doubles, and a host whose fade the test
// drives.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/uimanager.h"
#include "game/flow/gamehost.h"
#include "game/ui/uispritetable.h"
#include "support/fakegraphicsdevice.h"
#include "tests/engine/ui/uiinputdoubles.h"
#include "tests/engine/ui/uitestfont.h"

class menuHost : public gaGameHost {
public:
    bool fading = false;
    std::vector<std::string> fades;
    std::vector<std::string> bindings;
    bool isFading() override { return fading; }
    void startFade(int32_t view, float target, float seconds) override {
        fades.push_back(std::to_string(view) + " " + std::to_string(int(target)) + " " + std::to_string(seconds));
    }
    void bindMenuKey(uint32_t bit, int32_t key) override {
        bindings.push_back(std::to_string(bit) + ":" + std::to_string(key));
    }
};

struct menuWorld {
    FakeGraphicsDevice graphics{1280.0f, 720.0f};
    UISoundLog sounds;
    UIFakeInput input;
    menuHost host;
    gaGameHost* previousHost;
    elUIManager* ui;
    menuWorld() {
        previousHost = gaGameHost::install(&host);
        ui = elUIManager::createInstance();
        gaUISpriteTable::create();
        for (elSSP<elUIFont>& f : ui->fonts) f = uitest::font();
        // A pad on player 0: prompts show pictures unless a test unplugs it.
        input.devices[0].hasPad = true;
    }
    ~menuWorld() {
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
        gaGameHost::install(previousHost);
    }
    UIFakeDevice& pad() { return input.devices[0]; }
    void keyboardOnly() { input.devices[0].hasPad = false; }
};
