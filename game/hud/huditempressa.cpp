/*
 * Builds and runs the button prompt. create reads positions and UV rectangles from the sheet
 * layout, then makes the frame, the button icon (in keyboard mode, the key name plus a black
 * shadow copy) and two text items, and registers each with the tween controller under a mask.
 * setState starts colour, fade and scale tweens for each state, and update advances them and keeps
 * the special-state icon throbbing. destroy stops the tweens and releases the visuals.
 */
#include "game/hud/huditempressa.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/hud/hud.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hudsprites.h"
#include "game/ui/keyprompts.h"
#include "game/ui/layoutmanager.h"

namespace {

// Both tints keep alpha 0.8; kClear is white with zero alpha and hides a text without changing its
// layout.
const elColour kGreen(0.3f, 1.0f, 0.3f, 0.8f);
const elColour kRed(1.0f, 0.3f, 0.3f, 0.8f);
const elColour kClear(1.0f, 1.0f, 1.0f, 0.0f);
// Length of every state tween, measured in the same time as stepTimeUnscaled.
constexpr float kFade = 0.5f;
// The keyboard's prompt: the UI font of the key name and the action it names.
constexpr int32_t kKeyFont = 6;
constexpr uint32_t kActionButton = 1;

// Null when no game exists, so callers skip adding or removing visuals.
gaView* viewOf(int32_t player) {
    gaGame* game = gaGame::instance();
    return game ? game->getView(player).get() : nullptr;
}

// An element of the sheet layout: its position and its rectangle on "ui_cutup".
bool query(const elTextureResource& set, const char* name, elVec2& pos, elVec2* uv) {
    gaLayoutManager* layouts = gaLayoutManager::instance();
    if (!layouts) return false;
    elMatrix43 m;
    elVec3 dims, rotation, step;
    elVec2 from, to, cell;
    int32_t origin = 0;
    // On failure the outputs keep their previous values, so callers' zero-initialised positions
    // and rectangles stand.
    if (!layouts->getSpriteLayout(name, set.c_str(), "ui_cutup", m, dims, rotation, from, to, cell, origin, step))
        return false;
    // The element's position is the translation row of its layout matrix.
    pos = elVec2(m.row[3].x, m.row[3].y);
    if (uv) {
        uv[0] = from;
        uv[1] = to;
    }
    return true;
}

}  // namespace

gaHUDItemPressA::gaHUDItemPressA(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDPressA) {}

// Only a created item has visuals in the view to take out.
gaHUDItemPressA::~gaHUDItemPressA() {
    if (created) destroy();
}

void gaHUDItemPressA::create() {
    setDriverColourTexture(textureSet, "BE/HUD/");
    // Read once: changing input device later does not rebuild the prompt.
    keyboardMode = isKeyboardPromptMode();
    query(textureSet, "pa_frame", framePos, frameUv);
    query(textureSet, keyboardMode ? "pa_specialframe_keyboard" : "pa_specialframe", specialPos, specialUv);
    gaView* view = viewOf(playerIndex);
    frame = elSSP<elVisual2d>(new elVisual2d(textureSet, elTextureResource("ui_cutup")));
    // The one cell of its region: without a frame the sprite would draw the
    // whole sheet squeezed into its box.
    frame->setFrame(0, true);
    // A failed query leaves both corners at zero, so the region is set only for a rectangle of
    // positive width.
    if (frameUv[1].x > frameUv[0].x) frame->setFrameRegion(frameUv[0], frameUv[1]);
    frame->anchor = 4;
    // Built hidden; setVisible or a state change brings it up.
    gaHUDSprites::show(frame.get(), false);
    frame->additive = 1;
    // Order 10 keeps the frame under the icon at 11.
    frame->renderOrder = 10;
    frame->setPosition(framePos.x, framePos.y);
    if (view) view->addVisual(frame.get());
    tweens.addTarget(kFrame, frame.get());
    query(textureSet, "pa_icon", iconPos, nullptr);
    query(textureSet, "pa_specialicon", specialIconPos, nullptr);
    if (keyboardMode) {
        // The bound key's name in brackets stands in for the pad button: its
        // glyphs are laid out into the visual, centred on it; the keyboard's
        // special frame moves right by half the name's width plus a gap.
        elUIManager* ui = elUIManager::instance();
        const elSSP<elUIFont> font = ui ? ui->getFont(kKeyFont) : elSSP<elUIFont>();
        const std::string name = formatKeyPrompt(nullptr, kActionButton);
        for (elSSP<elVisual2d>* slot : {&icon, &shadow}) {
            *slot = elSSP<elVisual2d>(new elVisual2d());
            // Without a font the slot holds an empty visual, not null, so the loop below still
            // places it.
            if (!font) continue;
            const elVec2 size = font->buildText(name.c_str(), slot->get(), elVec2(0.0f, 0.0f), kTextAlignCentre,
                                                kTextVAlignMiddle, elUIFont::kTextVisualWrap, -1.0f);
            // For example, a key name 40 units wide moves the special frame right by 20 + 5 = 25.
            if (slot == &icon) specialPos.x += size.x * 0.5f + 5.0f;
        }
        shadow->setColour(0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        // Pad mode has no shadow; it stays null and the next loop skips it.
        icon = elSSP<elVisual2d>(new elVisual2d(elTextureResource("fe/common/buttons/xbox_buttons"),
                                                elTextureResource("confirm_button")));
    }
    for (elSSP<elVisual2d>* slot : {&icon, &shadow}) {
        if (!*slot) continue;
        (*slot)->anchor = 4;
        (*slot)->renderOrder = slot == &icon ? 11 : 10;
        (*slot)->setPosition(iconPos.x, iconPos.y);
        gaHUDSprites::show(slot->get(), false);
        if (view) view->addVisual(slot->get());
        // Icon and shadow share kIcon, so every icon fade moves both together.
        tweens.addTarget(kIcon, slot->get());
    }
    elVec2 at(0, 0);
    query(textureSet, "pa_txtdeploy", at, nullptr);
    deployText = elUIItemText::createFromKey("HUD_Deploy", at.x, at.y, 4, 1, 1, 608.0f, -1.0f);
    // at is not reset, so a missing pa_txtdetach leaves the detach text at the deploy text's
    // position.
    query(textureSet, "pa_txtdetach", at, nullptr);
    detachText = elUIItemText::createFromKey("HUD_Detach", at.x, at.y, 4, 1, 1, 608.0f, -1.0f);
    for (auto [text, mask] : {std::pair{&deployText, kDeployText}, std::pair{&detachText, kDetachText}}) {
        if (!*text) continue;
        (*text)->setColour(elColour(1.0f, 1.0f, 1.0f, 0.3f));
        gaHUDSprites::attachText(text->get(), playerIndex);
        tweens.addTarget(mask, text->get());
    }
    created = 1;
}

void gaHUDItemPressA::destroy() {
    // Tweens stop before their targets are cleared and the visuals released, so no running tween
    // touches a removed visual.
    tweens.stopTweens();
    tweens.targets.clear();
    gaView* view = viewOf(playerIndex);
    for (elSSP<elVisual2d>* v : {&frame, &icon, &shadow}) {
        if (*v && view) view->removeVisual(v->get());
        *v = elSSP<elVisual2d>();
    }
    for (elSSP<elUIItemText>* t : {&deployText, &detachText}) gaHUDSprites::removeText(*t, playerIndex);
    created = 0;
}

void gaHUDItemPressA::reset() {
    tweens.stopTweens();
    // setState returns early when the state is already 0, so this clears the colours only when
    // leaving another state.
    setState(0);
    setVisible(visible != 0);
    for (elSSP<elVisual2d>* v : {&icon, &shadow, &frame})
        if (*v) (*v)->setScale(0.7f, 0.7f);
}

void gaHUDItemPressA::setActive(bool on) {
    active = on ? 1 : 0;
    setVisible(on);
    // Forgets any press in progress so a reactivated prompt starts unpressed.
    for (TouchButton& t : touch) {
        t.pressed = 0;
        t.touchId = -1;
    }
}

void gaHUDItemPressA::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elSSP<elVisual2d>* v : {&frame, &icon, &shadow})
        gaHUDSprites::show(v->get(), on);
    for (elSSP<elUIItemText>* t : {&deployText, &detachText})
        if (*t) (*t)->setVisible(on);
}

void gaHUDItemPressA::show(bool hide, float, float, bool) {
    // Kept as is: the prompt ignores the duration and delay; its own states fade it.
    setActive(!hide);
    // state is the item's shown or hidden flag, separate from promptState, which only setState
    // changes.
    state = hide ? Hidden : Shown;
}

void gaHUDItemPressA::applyAlpha(float value) {
    alpha = value;
    for (elSSP<elVisual2d>* v : {&frame, &icon, &shadow})
        if (*v) (*v)->setAlpha(value);
    for (elSSP<elUIItemText>* t : {&deployText, &detachText})
        if (*t) (*t)->setAlpha(value);
}

void gaHUDItemPressA::pop() {
    // Skipped while any scale tween runs, so quick state changes do not stack pops; grows the
    // frame from 0.7 to 1.1 over 0.3333.
    if (!tweens.hasTweenFlags(gaVisualController::kScale)) tweens.addScale(kFrame, 0.3333f, 0.7f, 0.7f, 1.1f, 1.1f);
}

void gaHUDItemPressA::placeIcon(const elVec2& at) {
    if (icon) icon->setPosition(at.x, at.y);
    // The shadow sits 2 units below the icon.
    if (shadow) shadow->setPosition(at.x, at.y + 2.0f);
}

void gaHUDItemPressA::setState(int32_t s) {
    // Repeating the current state restarts no tweens.
    if (s == promptState) return;
    promptState = s;
    auto colourOf = [](const elVisual2d* v) { return v ? elColour(v->colour.x, v->colour.y, v->colour.z, v->colour.w) : kClear; };
    auto textColour = [](const elSSP<elUIItemText>& t) { return t ? t->colour : kClear; };
    // The colour tween keeps the start alpha and a separate fade moves alpha. For example, in
    // state 1 the deploy text at white 0.3 turns to green RGB while its alpha goes 0.3 to 0.8.
    auto fadeText = [&](uint32_t mask, const elSSP<elUIItemText>& t, const elColour& to) {
        const elColour from = textColour(t);
        tweens.addColour(mask, kFade, from, elColour(to.r, to.g, to.b, from.a));
        tweens.addFade(mask, from.a, to.a, kFade);
    };
    switch (s) {
    case 0:
        // State 0 takes effect at once, with no tween.
        tweens.stopTweens();
        if (frame) frame->setColour(1.0f, 1.0f, 1.0f, 0.0f);
        if (icon) icon->setAlpha(0.0f);
        if (shadow) shadow->setAlpha(0.0f);
        if (deployText) deployText->setColour(kClear);
        if (detachText) detachText->setColour(kClear);
        break;
    case 1:
    case 2: {
        pop();
        if (frame) {
            // Restores the normal region and position that state 3 may have replaced.
            if (frameUv[1].x > frameUv[0].x) frame->setFrameRegion(frameUv[0], frameUv[1]);
            frame->setPosition(framePos.x, framePos.y);
            const elColour from = colourOf(frame.get());
            const elColour& to = s == 1 ? kGreen : kRed;
            tweens.addColour(kFrame, kFade, from, elColour(to.r, to.g, to.b, from.a));
            tweens.addFade(kFrame, from.a, 0.8f, kFade);
        }
        tweens.addFade(kIcon, icon ? icon->colour.w : 0.0f, 1.0f, kFade);
        placeIcon(iconPos);
        // State 1 shows only the deploy text in green; state 2 only the detach text in red.
        fadeText(kDeployText, deployText, s == 1 ? kGreen : kClear);
        fadeText(kDetachText, detachText, s == 2 ? kRed : kClear);
        break;
    }
    case 3:
        pop();
        if (frame) {
            if (specialUv[1].x > specialUv[0].x) frame->setFrameRegion(specialUv[0], specialUv[1]);
            frame->setPosition(specialPos.x, specialPos.y);
            // The frame keeps its current tint and only its alpha rises to 1.
            tweens.addFade(kFrame, frame->colour.w, 1.0f, kFade);
        }
        tweens.addFade(kIcon, icon ? icon->colour.w : 0.0f, 1.0f, kFade);
        placeIcon(specialIconPos);
        fadeText(kDeployText, deployText, kClear);
        fadeText(kDetachText, detachText, kClear);
        break;
    case 6:
        if (frame) {
            const elColour from = colourOf(frame.get());
            // The tint returns to white while fading out; the frame stays in whichever region it
            // last had.
            tweens.addColour(kFrame, kFade, from, elColour(1.0f, 1.0f, 1.0f, from.a));
            tweens.addFade(kFrame, from.a, 0.0f, kFade);
        }
        tweens.addFade(kIcon, icon ? icon->colour.w : 0.0f, 0.0f, kFade);
        fadeText(kDeployText, deployText, kClear);
        fadeText(kDetachText, detachText, kClear);
        break;
    default:
        // 4 and 5 act on touch buttons only; others change nothing.
        break;
    }
}

void gaHUDItemPressA::update() {
    // Unscaled time keeps the prompt's pace when game time is slowed.
    if (!tweens.tweens.empty()) tweens.update(stepTimeUnscaled);
    // The throb waits for any scale tween, including pop's on the frame, because the flag check is
    // not per mask.
    if (promptState == 3 && icon && !tweens.hasTweenFlags(gaVisualController::kScale)) {
        // The icon must sit at 1.1 within 1e-6 to shrink; any other scale, such as 0.7 after
        // reset, grows it to 1.1 over 0.666.
        const bool big = std::fabs(icon->scale.x - 1.1f) <= 1e-6f && std::fabs(icon->scale.y - 1.1f) <= 1e-6f;
        if (big)
            tweens.addScale(kIcon, 0.666f, 1.1f, 1.1f, 0.7f, 0.7f);
        else
            tweens.addScale(kIcon, 0.666f, 0.7f, 0.7f, 1.1f, 1.1f);
    }
}

gaHUDItemPressA* gaHUDItemPressA::first() {
    gaHUDManager* huds = gaHUDManager::instance();
    gaHUD* hud = huds ? huds->hud(0) : nullptr;
    // Null when HUD 0 has no item with this id or the item found is of another class.
    return hud ? dynamic_cast<gaHUDItemPressA*>(hud->findItem(kHUDPressA)) : nullptr;
}
