#include "game/flow/game.h"

#include "engine/graphics/graphicsdevice.h"

gaGame* gaGame::create() {
    if (!s_self) new gaGame();
    return s_self;
}

gaGame::gaGame() {
    s_self = this;
    elGame::setInstance(this);
}

gaGame::~gaGame() {
    if (s_self == this) s_self = nullptr;
    if (elGame::instance() == this) elGame::setInstance(nullptr);
}

void gaGame::init() {
    initialised = true;
    // Loading is over: the game's own frames take over from the loading screen.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->stopLoadingRenderer();
}

void gaGame::update(int32_t, float) {
    if (closing) return;
    ++frames;
}

bool gaGame::requestQuit() {
    closing = true;
    return false;
}
