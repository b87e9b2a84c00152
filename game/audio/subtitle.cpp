/*
 * Turns a localised subtitle script into timed lines and page times, builds a hidden text visual
 * and a black shadow for each line in a viewport, and on each update reveals the latest line whose
 * start the clock has reached. load clears and then parses through the subtitle lexer, show
 * creates the visuals, update and setVisible switch them by line index, and clear removes them
 * from the view and resets the clock.
 */
#include "game/audio/subtitle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/audio/audiogame.h"
#include "game/audio/subtitlelexer.h"

namespace {

constexpr int32_t kAlignCentre = 1;
constexpr int32_t kVAlignTop = 0;

// A null visual is ignored; the shown flag and the visibility are set together before the visual
// is marked dirty.
void setShown(elVisual2d* v, bool on) {
    if (!v) return;
    v->shown = on ? 1 : 0;
    v->setVisible(on);
    v->markDirty();
}

}  // namespace

gaSubtitle::~gaSubtitle() { clear(); }

bool gaSubtitle::isWanted() { return gaAudioGameLink().subtitlesWanted(); }

void gaSubtitle::load(const char* key, bool side) {
    clear();
    // Clearing first means an unwanted subtitle leaves no lines, so update returns at once.
    if (!isWanted()) return;
    sideColumn = side ? 1 : 0;
    const char* script = "";
    if (key && *key) {
        const elStringManager* strings = elStringManager::instance();
        // An unknown key, or no string manager, loads the built-in placeholder script; a null or
        // empty key parses an empty script.
        if (!strings || strings->findToken(key) == kTokenNotFound)
            script = kMissingScript;
        else
            script = strings->getText(key);
        if (!script) script = "";
    }
    loadScript(script, std::strlen(script));
}

void gaSubtitle::loadScript(const char* script, size_t length) {
    gaSubtitleLexer lexer(script, length);
    // pending is the time of the last tag not yet given to a text run; -1 means none.
    float pending = -1.0f;
    bool inTag = false, inPage = false;
    bool dropped = false;
    for (;;) {
        gaSubtitleToken token;
        lexer.next(token);
        if (token.kind == gaSubtitleLexer::kEnd) break;
        switch (token.kind) {
        case gaSubtitleLexer::kLess: inTag = true; break;
        case gaSubtitleLexer::kGreater: inTag = false; break;
        case gaSubtitleLexer::kBracketOpen: inPage = true; break;
        case gaSubtitleLexer::kBracketClose: inPage = false; break;
        case gaSubtitleLexer::kNumber: {
            const float value = static_cast<float>(lexer.numberValue(token));
            // A number inside brackets is a page time, one inside angle brackets sets the next
            // run's start, and any other number is ignored.
            if (inPage) {
                if (pageTimes.size() < kMaxLines)
                    pageTimes.push_back(value);
                else
                    dropped = true;
            } else if (inTag) {
                pending = value;
            }
            break;
        }
        case gaSubtitleLexer::kText: {
            // A run with no tag before it starts at 0, and each tag serves only one run. Example:
            // "<0.5>Hi<6.5>Bye" gives lines starting at 0.5 and 6.5.
            if (pending == -1.0f) pending = 0.0f;
            if (lines.size() < kMaxLines) {
                Line line;
                // Longer runs are cut to 510 characters; the buffer keeps room for the terminator.
                const size_t n = token.length < kMaxLineChars ? token.length : kMaxLineChars;
                std::memcpy(line.text, script + token.start, n);
                line.text[n] = '\0';
                line.start = pending;
                lines.push_back(line);
            } else {
                dropped = true;
            }
            pending = -1.0f;
            break;
        }
        default: break;
        }
    }
    if (dropped)
        std::fprintf(stderr, "pelmar: subtitle script longer than %zu lines; the rest is dropped\n", kMaxLines);
}

void gaSubtitle::show(elViewport* target, bool) {
    if (!isWanted()) return;
    view = target;
    const elVec2 size = getUIScreenSize();
    elVec2 at;
    float wrap;
    if (sideColumn) {
        at = elVec2(0.8f * size.x, 0.5f * size.y);
        wrap = 400.0f;
    } else {
        // The bottom placement is floored to whole units. Example: a 1280 by 720 screen puts lines
        // at (640, 532) with a wrap of 921.6.
        at = elVec2(std::floor(0.5f * size.x), std::floor(0.74f * size.y));
        wrap = 0.72f * size.x;
    }
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(kFont) : elSSP<elUIFont>();
    for (const Line& line : lines) {
        elSSP<elVisual2d> text(new elVisual2d());
        elSSP<elVisual2d> shadow(new elVisual2d());
        // Without a font the visuals stay empty but are still stored, so their indices keep
        // matching the lines.
        if (font) {
            font->buildText(line.text, text.get(), at, kAlignCentre, kVAlignTop, wrap, -1.0f);
            font->buildText(line.text, shadow.get(), elVec2(at.x + 1.0f, at.y + 1.0f), kAlignCentre, kVAlignTop,
                            wrap, -1.0f);
        }
        shadow->setColour(0.0f, 0.0f, 0.0f, 1.0f);
        text->renderOrder = kTextOrder;
        shadow->renderOrder = kShadowOrder;
        // Each line starts hidden; update reveals them one at a time.
        setShown(text.get(), false);
        setShown(shadow.get(), false);
        if (view) {
            view->addVisual(text.get());
            view->addVisual(shadow.get());
        }
        textVisuals.push_back(text);
        shadowVisuals.push_back(shadow);
    }
}

void gaSubtitle::showLine(int32_t index, bool visible) {
    // The lines may have no visuals (show never ran, or found subtitles unwanted).
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    if (i < textVisuals.size()) setShown(textVisuals[i].get(), visible);
    if (i < shadowVisuals.size()) setShown(shadowVisuals[i].get(), visible);
}

void gaSubtitle::update(float seconds) {
    if (lines.empty()) return;
    clock += seconds;
    int32_t found = -1;
    for (size_t i = static_cast<size_t>(currentLine + 1); i < lines.size(); ++i)
        if (lines[i].start <= clock) found = static_cast<int32_t>(i);
    if (found < 0 || found == currentLine) return;
    // With no current line, index -1 makes showLine do nothing.
    showLine(currentLine, false);
    currentLine = found;
    showLine(currentLine, true);
}

void gaSubtitle::setVisible(bool visible) {
    if (currentLine < 0 || static_cast<size_t>(currentLine) >= lines.size()) return;
    showLine(currentLine, visible);
}

void gaSubtitle::clear() {
    lines.clear();
    pageTimes.clear();
    currentLine = -1;
    clock = 0.0f;
    sideColumn = 0;
    // Visuals leave the view before the lists drop them.
    for (std::vector<elSSP<elVisual2d>>* list : {&textVisuals, &shadowVisuals}) {
        for (elSSP<elVisual2d>& v : *list)
            if (view && v) view->removeVisual(v.get());
        list->clear();
    }
    view.reset();
}

float gaSubtitle::getPageTime(int32_t index) const {
    const int32_t n = static_cast<int32_t>(pageTimes.size());
    if (index < n && index >= 0) return pageTimes[static_cast<size_t>(index)];
    // Past the known times each page comes 3 seconds after the previous one; with none, page i is
    // at 3i + 0.5. Example: times {2, 5} and index 3 give 5 + 3 * 2 = 11.
    if (n == 0) return 3.0f * static_cast<float>(index) + 0.5f;
    return pageTimes.back() + 3.0f * static_cast<float>(index - n + 1);
}
