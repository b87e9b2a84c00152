#include "game/results/resultshost.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/race/racelevel.h"
#include "game/results/resultvalues.h"

#include <cstring>

namespace {
gaResultsHost g_default;
gaResultsHost* g_host = nullptr;
}  // namespace

void gaResultsHost::fadeView(int32_t view, float level, float seconds) {
    gaRaceLevel::current().fadeView(view, level, seconds);
}

bool gaResultsHost::isFading() { return gaRaceLevel::current().isFading(); }

uint32_t gaResultsHost::pressedButtons() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    return device ? device->getPressedButtons() : 0u;
}

float gaResultsHost::measureText(const char* text, int32_t font) {
    elUIManager* ui = elUIManager::instance();
    if (elSSP<elUIFont> f = ui ? ui->getFont(font) : elSSP<elUIFont>()) return f->measureText(text);
    // Without the font every character is taken as 12 units wide.
    return text ? 12.0f * float(std::strlen(text)) : 0.0f;
}

void gaResultsHost::addSheetVisual(elVisual2d* visual) {
    elUIManager* ui = elUIManager::instance();
    if (visual && ui && ui->getUIView()) ui->getUIView()->addVisual(visual);
}

void gaResultsHost::removeSheetVisual(elVisual2d* visual) {
    elUIManager* ui = elUIManager::instance();
    if (visual && ui && ui->getUIView()) ui->getUIView()->removeVisual(visual);
}

std::string gaResultsHost::formatKeyPrompt(const char* key, uint32_t) { return resultsText(key); }

gaResultsHost& gaResultsHost::current() { return g_host ? *g_host : g_default; }

gaResultsHost* gaResultsHost::install(gaResultsHost* host) {
    gaResultsHost* previous = g_host;
    g_host = host;
    return previous;
}
