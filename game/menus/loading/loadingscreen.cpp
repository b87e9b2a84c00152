/*
 * Builds and tears down the loading page that the loading renderer's animation draws while the
 * load/save state blocks the game thread. buildLoadingScreen makes a gaLoadingPage once. It points
 * the animation's item records at the page's records and installs applyItems, which the renderer
 * thread calls after each render to copy those records and the loader's progress onto the page's
 * visuals. The page may also get a story movie with its press-to-continue prompt, a voiced
 * introduction with tutorial pictures on level loads, and a progress bar for states that run a
 * loader. endLoadingScreen stops the renderer first, then clears the hooks, releases the visuals
 * and unloads the texture sets that only the page used.
 */
#include "game/menus/loading/loadingscreen.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/loader.h"
#include "game/base/loadermanager.h"
#include "game/base/statemanager.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/save/savegame.h"

namespace {

using Drift = gaLoadSaveScreen::loadingAnimationDrift;

constexpr int32_t kPageAnchorTopLeft = 0, kPageAnchorTopRight = 2, kPageAnchorMiddleLeft = 3, kPageAnchorCentre = 4,
                  kPageAnchorBottomLeft = 6;
constexpr int32_t kPageAlignLeft = 0, kPageAlignCentre = 1, kPageAlignRight = 2;
constexpr int32_t kPageVAlignTop = 0, kPageVAlignMiddle = 1;
constexpr int32_t kCaptionFont = 5, kWideCaptionFont = 6;
constexpr float kCaptionWrap = 632.0f;
constexpr int32_t kCaptionOrder = 10000;
constexpr int32_t kPromptOrder = 128;
constexpr int32_t kMovieOrder = 127;
constexpr int32_t kBarOrder = 102;
// The progress bar's line, in screen heights.
constexpr float kBarLine = 0.98f;
// The room (in screen heights) a caption's last line keeps above the bar's line.
constexpr float kBarClearance = 0.03f;
constexpr float kZoomSeconds = 45.0f;
constexpr float kFadeSeconds = 0.3f;
constexpr uint32_t kLoadingViewFlags = 0x103F;
constexpr uint32_t kIntroVoiceGroups = 8;
constexpr const char* kButtonSheet = "fe/common/buttons/xbox_buttons";
constexpr const char* kCommonLoading = "Common/Loading";
// The loader modes that run a loader: any other names none.
bool runsLoader(int32_t mode) { return mode == gaLoader::kFrontEnd || mode == gaLoader::kInGame; }

// Changes nothing when the visual is already in the wanted state, so applyItems can call it every
// frame without marking the visual dirty each time; a null visual is skipped.
void setPageShown(elVisual2d* v, bool on) {
    if (!v || (v->shown != 0) == on) return;
    v->shown = on ? 1 : 0;
    v->setVisible(on);
    v->markDirty();
}

// Notes a texture set that only the page shows, once.
void keepOwnSet(gaLoadingPage& page, const std::string& set) {
    // Each set is listed once, so endLoadingScreen unloads each set once.
    if (std::find(page.ownSets.begin(), page.ownSets.end(), set) == page.ownSets.end()) page.ownSets.push_back(set);
}

elVisual2d* makeSprite(const std::string& sheet, const char* texture, float x, float y, int32_t anchor,
                       int32_t order) {
    elVisual2d* v = new elVisual2d(elTextureResource(sheet.c_str()), elTextureResource(texture));
    v->anchor = anchor;
    v->renderOrder = order;
    v->setPosition(x, y);
    return v;
}

// The localised text of a key, kept to 255 characters as the page's buffers do.
std::string captionText(const char* key) {
    // Without a string manager the caption is a single space; a key the manager returns null for
    // gives an empty caption.
    const elStringManager* strings = elStringManager::instance();
    const char* text = strings ? strings->getText(key) : " ";
    std::string s = text ? text : "";
    if (s.size() > 255) s.resize(255);
    return s;
}

elSSP<elUIFont> font(int32_t index) {
    elUIManager* ui = elUIManager::instance();
    // Gives an empty pointer when there is no UI manager; makeCaption then builds no text.
    return ui ? ui->getFont(index) : elSSP<elUIFont>();
}

elVisual2d* makeCaption(const std::string& text, int32_t fontIndex, float x, float y, int32_t align,
                        int32_t vAlign = kPageVAlignTop, float* height = nullptr) {
    elVisual2d* v = new elVisual2d();
    // Without the font the visual stays empty and *height keeps the caller's value, which
    // buildPage sets to 0.
    if (elSSP<elUIFont> f = font(fontIndex)) {
        const elVec2 size = f->buildText(text.c_str(), v, elVec2(x, y), align, vAlign, kCaptionWrap, -1.0f);
        if (height) *height = size.y;
    }
    v->setPosition(x, y);
    v->setColour(1.0f, 1.0f, 1.0f, 1.0f);
    return v;
}

void giveContext(elVisual2d* v) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        if (v) graphics->createVisualContext(v, 0);
}

// Copies the animation's records onto the visuals (the renderer thread).
void applyItems(void* context, float) {
    // The context is the page passed to setItemHook; endLoadingScreen clears the hook only after
    // the renderer has stopped, so the page outlives every call.
    gaLoadingPage* page = static_cast<gaLoadingPage*>(context);
    for (size_t role = 0; role < Drift::kRoles; ++role) {
        // itemSlots maps each animation role to a page slot, so a role can drive a visual of
        // another kind: prompt part 0 drives the movie and the after-prompt role drives the corner
        // emblem.
        const size_t slot = page->itemSlots[role];
        elVisual2d* v = slot < page->slots.size() ? page->slots[slot].get() : nullptr;
        if (!v) continue;
        const gaLoadingItem& item = page->items[role];
        setPageShown(v, item.visible != 0);
        if (v->colour.w != item.alpha) v->setAlpha(item.alpha);
        // Rotation marks the visual dirty only when it changes, while the texture window is
        // written on every call.
        if (v->rotation != item.rotation) {
            v->rotation = item.rotation;
            v->markDirty();
        }
        v->setUvMin(item.windowStart[0], item.windowStart[1]);
        v->setUvMax(item.windowStart[0] + item.windowSize[0], item.windowStart[1] + item.windowSize[1]);
    }
    // The bar fills by loader steps: with 3 of 12 done, the fill gets a quarter of barFullScale. A
    // total of 0 gives an empty bar, and the clamp keeps the share in 0..1.
    if (page->barFill && page->loader) {
        const int32_t total = page->loader->stepsTotal.load();
        const int32_t done = page->loader->stepsDone.load();
        float share = total > 0 ? float(done) / float(total) : 0.0f;
        share = share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share;
        page->barFill->setScale(page->barFullScale * share, 1.0f);
    }
}

std::string eventStem() {
    const gaEventSetup* setup = gaEventSetup::instance();
    // No set-up or no valid event name gives an empty stem, which isSafeDataName refuses.
    if (!setup || !setup->event.eventName.isValid()) return std::string();
    std::string name = setup->event.eventName.c_str();
    // The stem is the name up to its first underscore: "abc_2" gives "abc"; a name without an
    // underscore is kept whole.
    const size_t cut = name.find('_');
    if (cut != std::string::npos) name.resize(cut);
    return name;
}

void addLoadingMovie(gaLoadSaveScreen& owner, gaLoadingPage& page, float w, float h) {
    const std::string name = owner.storyVideo;
    // A name from data goes into a path: anything but a plain name is refused.
    if (!isSafeDataName(name)) {
        std::fprintf(stderr, "pelmar: movie name \"%s\" refused\n", name.c_str());
        return;
    }
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // With no graphics device or no movie file of that name, the page gets no movie and the prompt
    // stays hidden.
    if (!graphics || !graphics->movieFileExists(elToken(name.c_str()))) return;
    elVisual2d* movie = makeSprite("movies/" + name, "", 0.5f * w, 0.5f * h, kPageAnchorCentre, kMovieOrder);
    keepOwnSet(page, "movies/" + name);
    page.slots[gaLoadingPage::kMovie] = movie;
    giveContext(movie);
    // Shows the movie slot and the three prompt parts and hides the emblem, all through the
    // records; applyItems copies them onto the visuals.
    page.items[Drift::kPromptPart0].visible = 1;
    for (size_t r = Drift::kPromptPart1; r <= Drift::kPromptPart3; ++r) page.items[r].visible = 1;
    page.items[Drift::kAfterPrompt].visible = 0;
    // No movie decoder on this platform: opening it reports no movie, so it has
    // played out at once and the prompt is answered as if confirmed.
    page.movieFinished.store(1);
    // Also set on the drift, whose render reads only its own flag: on the first frame it
    // acknowledges the prompt, which hides the movie and prompt and shows the emblem again.
    owner.drift->movieFinished.store(1);
}

void startLoadingIntro(gaLoadSaveScreen& owner, gaLoadingPage& page) {
    const gaEventSetup* setup = gaEventSetup::instance();
    const std::string stem = eventStem();
    // Checked before the stem goes into the sheet path and the introduction's name. An empty stem
    // (no event) also stops here, so neither voice nor pictures start.
    if (!isSafeDataName(stem)) {
        std::fprintf(stderr, "pelmar: event name \"%s\" refused for the introduction\n", stem.c_str());
        return;
    }
    const int32_t colour = setup ? setup->driverColour : -1;
    static const char* const kFolders[4] = {"green/", "blue/", "yellow/", "red/"};
    // An unknown colour leaves the colour folder out of the path instead of indexing past the
    // table.
    const bool known = colour >= 0 && colour < 4;
    const std::string name = loadingIntroName();
    const elStringManager* strings = elStringManager::instance();
    const char* language = gaVoEventManager::languageFolder(strings ? strings->getCurrentLanguageCode() : "");
    // For colour 1 and name N the path is "vo/" + the language folder + "load/blue/N/N".
    const std::string path =
        std::string("vo/") + language + "load/" + (known ? kFolders[colour] : "") + name + "/" + name;
    if (elAudioManager* audio = elAudioManager::instance()) {
        audio->playLoadingSound(page.introVoice, elAudioName(path.c_str()), 0, 1.0f, 0.0f, nullptr,
                                kIntroVoiceGroups);
        // Preloads only when playLoadingSound handed back a voice; the page keeps that voice so
        // endLoadingScreen can stop it.
        if (page.introVoice) audio->preloadSound(elAudioName(path.c_str()));
    }
    const std::string sheet = "common/loadintros/" + stem;
    keepOwnSet(page, sheet);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        float a = 0.0f, b = 0.0f;
        // The variant follows which first picture the sheet holds: image1a gives 0 and image1b
        // gives 1. With neither, introVariant keeps the value it had.
        if (graphics->findTexture(elTextureResource(sheet.c_str()), "image1a", a, b))
            page.introVariant = 0;
        else if (graphics->findTexture(elTextureResource(sheet.c_str()), "image1b", a, b))
            page.introVariant = 1;
    }
    gaTutorialManager* tutorials = gaTutorialManager::instance();
    const gaTutorialLayout layout = computeTutorialPageLayout(page.introVariant == 1);
    // Every picture name takes the variant's letter, so variant 1 asks for image1b, image2b and so
    // on.
    const char suffix = page.introVariant == 1 ? 'b' : 'a';
    const float delays[3] = {1.0f, 3.0f, 5.0f};
    std::vector<gaTutorialImage> pictures;
    for (int i = 0; i < gaTutorialManager::kPictures; ++i) {
        const std::string image = "image" + std::to_string(i + 1) + suffix;
        pictures.emplace_back(sheet.c_str(), image.c_str(), layout.starts[i], layout.targets[i], delays[i]);
    }
    // The intro's voice-over is played above; the pages play none of their own.
    tutorials->voicePath.clear();
    tutorials->buildPages(pictures, name.c_str(), page.introVariant == 0);
    tutorials->attachToViews(page.view.get(), page.secondView.get());
    // Looks the manager up on each call and does nothing when existing() gives none;
    // endLoadingScreen also clears this update.
    Drift::setTutorialUpdate([](float seconds) {
        if (gaTutorialManager* t = gaTutorialManager::existing()) t->updatePages(seconds);
    });
}

void buildPage(gaLoadSaveScreen& owner, gaLoadingPage& page, bool levelLoad, const gaLoadingScales& scales) {
    const elVec2 size = getUIScreenSize();
    const float w = size.x, h = size.y;
    // Counts the builds; buildLoadingScreen builds only when the owner has no page.
    ++page.builds;
    // 1. The animation values.
    loadElapsed.store(0.0f);
    // The background pans over kZoomSeconds: at 22.5 of 45 seconds, panBackground shows the window
    // from 0.1 with size 0.9.
    loadExpected.store(kZoomSeconds);
    // The loading caption stands from the page's first frame and comes in with
    // the page's own fade: a load shorter than the caption's fade (most hub
    // loads) would otherwise show no caption at all. A save still fades it out
    // for the saving caption.
    loadingTextLevel.store(1.0f);
    savingTextLevel.store(0.0f);
    savingTextHold.store(0.0f);
    minimumShowTime.store(0.0f);
    // 2, 3.
    page.slots.assign(gaLoadingPage::kSlotCount, elSSP<elVisual2d>());
    page.view = new elViewport("async", 1, 256, 0, 0);
    page.view->flags = kLoadingViewFlags;
    page.view->camera = new elCamera();
    page.view->camera->transform.row[3] = elVec3(0.0f, 0.0f, -10.0f);
    page.view->camera->orthographic = true;
    // 4, 5. The captions.
    // Both captions stand with their middle on the line, so that a caption of
    // several lines stays on the screen.
    // A caption too tall to stand there (a saving notice of five lines on a
    // 720-line screen) is raised until its last line clears the progress bar.
    auto captionLine = [&](float height, float scale) {
        // Worked for h = 720, where 0.89h is 640.8 and the bar clearance line is 684: a caption 40
        // high gives 684 - 20 = 664, so it stays at 640.8; a caption 200 high gives 684 - 100 =
        // 584 and is raised there.
        return std::min(0.89f * h, (kBarLine - kBarClearance) * h - 0.5f * height * scale);
    };
    float loadingHeight = 0.0f, savingHeight = 0.0f;
    elVisual2d* loading = makeCaption(captionText("LoadingGeneric"), kCaptionFont, 0.5f * w, 0.89f * h, kPageAlignCentre,
                                      kPageVAlignMiddle, &loadingHeight);
    const std::string savingText = captionText("SavingContentSys");
    elSSP<elUIFont> captionFont = font(kCaptionFont);
    // A saving text wider than four fifths of the screen in the caption font is set in the wide
    // caption font instead.
    const bool wide = captionFont && captionFont->measureText(savingText.c_str()) > 0.8f * w;
    elVisual2d* saving =
        makeCaption(savingText, wide ? kWideCaptionFont : kCaptionFont, 0.5f * w, 0.89f * h, kPageAlignCentre,
                    kPageVAlignMiddle, &savingHeight);
    // The captions are placed after their heights are measured; the 0.89h passed to makeCaption is
    // only a starting line.
    loading->setPosition(0.5f * w, captionLine(loadingHeight, scales.text.y));
    saving->setPosition(0.5f * w, captionLine(savingHeight, scales.text.y));
    for (elVisual2d* caption : {loading, saving}) {
        const bool shown = caption == loading;
        caption->setScale(scales.text.x, scales.text.y);
        caption->renderOrder = kCaptionOrder;
        // Only the loading caption starts shown, matching the levels of 1 and 0 stored above.
        caption->setAlpha(shown ? 1.0f : 0.0f);
        setPageShown(caption, shown);
    }
    page.slots[gaLoadingPage::kLoadingCaption] = loading;
    page.slots[gaLoadingPage::kSavingCaption] = saving;
    // 6, 7, 8.
    const gaEventSetup* setup = gaEventSetup::instance();
    const int32_t mode = setup ? setup->mode : -1;
    // The introduction's background is used for any set-up mode but 0, and for no set-up at all,
    // unless the flow returns to the title.
    const bool intro = mode != 0 && mode != -1 && owner.nextState != kStateTitle;
    const int32_t colour = setup ? setup->driverColour : -1;
    // Front-end loads always use the fe folders; level loads use the driver colour's word.
    const std::string colourWord = levelLoad ? loadingColourWord(colour) : "fe";
    uint32_t word = 0;
    if (gaGame* game = gaGame::instance()) word = elRandom::advance(game->randomWord);
    // One bit of the game's random word picks background 1 or 2; without a game the word stays 0,
    // which gives 1.
    const int32_t n = int32_t(word & 1u) + 1;
    // 9, 10. Background.
    std::string backgroundSet, backgroundTexture, spriteSet;
    if (intro) {
        backgroundSet = spriteSet = "common/loadintros/background/" + colourWord;
        backgroundTexture = "bgimage";
    } else {
        backgroundSet = "common/loadingqel/" + colourWord + "/" + std::to_string(n);
        backgroundTexture = std::to_string(n);
        spriteSet = "common/loadingqel/" + colourWord + "/sprite";
    }
    keepOwnSet(page, backgroundSet);
    keepOwnSet(page, spriteSet);
    elVisual2d* background =
        makeSprite(backgroundSet, backgroundTexture.c_str(), 0.5f * w, 0.5f * h, kPageAnchorCentre, 1);
    background->setScale(scales.background.x, scales.background.y);
    page.slots[gaLoadingPage::kBackground] = background;
    // 11. The movie prompt.
    elVisual2d* press = makeCaption(captionText("PressText"), kCaptionFont, 0.5f * w - 35.0f, 0.8f * h, kPageAlignRight);
    elVisual2d* toStart =
        makeCaption(captionText("ToStartText"), kCaptionFont, 0.5f * w + 35.0f, 0.8f * h, kPageAlignLeft);
    elVisual2d* button = makeSprite(kButtonSheet, "confirm_button", 0.5f * w, 0.8f * h, kPageAnchorCentre, kPromptOrder);
    for (elVisual2d* v : {press, toStart, button}) {
        v->renderOrder = kPromptOrder;
        setPageShown(v, false);
        giveContext(v);
    }
    page.slots[gaLoadingPage::kPressText] = press;
    page.slots[gaLoadingPage::kToStartText] = toStart;
    page.slots[gaLoadingPage::kButtonIcon] = button;
    // 12. Icon and circle.
    page.slots[gaLoadingPage::kLoadingIcon] =
        makeSprite(spriteSet, "loading_icon", 0.9f * w, 0.84f * h, kPageAnchorCentre, 100);
    page.slots[gaLoadingPage::kLoadingCircle] =
        makeSprite(spriteSet, "loading_circle", 0.9f * w, 0.84f * h, kPageAnchorCentre, 101);
    // 13. The corner emblem.
    elVisual2d* emblem = makeSprite(spriteSet, "corner", 0.0f, 0.0f, kPageAnchorTopLeft, 100);
    bool emblemShown = true;
    // The emblem is top left by default; on a level load colour 0 moves it to the top right and
    // colour 3 to the bottom left, and it is hidden while an introduction shows.
    if (levelLoad) {
        if (colour == 0) {
            emblem->anchor = kPageAnchorTopRight;
            emblem->setPosition(w, 0.0f);
        } else if (colour == 3) {
            emblem->anchor = kPageAnchorBottomLeft;
            emblem->setPosition(0.0f, h);
        }
        emblemShown = !intro;
    }
    setPageShown(emblem, emblemShown);
    page.slots[gaLoadingPage::kEmblem] = emblem;
    // The animation's records start from what the build shows.
    const size_t roleSlots[Drift::kRoles] = {gaLoadingPage::kBackground, gaLoadingPage::kLoadingCaption,
                                             gaLoadingPage::kSavingCaption, gaLoadingPage::kMovie,
                                             gaLoadingPage::kPressText, gaLoadingPage::kToStartText,
                                             gaLoadingPage::kButtonIcon, gaLoadingPage::kEmblem,
                                             gaLoadingPage::kLoadingCircle};
    // Each role's record is reset and then takes the visibility and alpha its visual got in the
    // build; a role with no visual starts hidden.
    for (size_t r = 0; r < Drift::kRoles; ++r) {
        page.itemSlots[r] = roleSlots[r];
        gaLoadingItem& item = page.items[r];
        item = gaLoadingItem();
        elVisual2d* v = page.slots[roleSlots[r]].get();
        item.visible = v && v->shown ? 1 : 0;
        item.alpha = v ? v->colour.w : 1.0f;
    }
    // Without a movie the prompt stays hidden, and the after-prompt keeps its own state.
    page.items[Drift::kPromptPart0].visible = 0;
    // 14, 15.
    if (owner.storyVideo[0]) addLoadingMovie(owner, page, w, h);
    // A missing set-up gives mode -1, which passes this test but then stops at the empty event
    // stem inside startLoadingIntro.
    if (levelLoad && mode != 0) startLoadingIntro(owner, page);
    // The progress bar, for a state that runs a loader, along the bottom edge
    // below the captions.
    gaLoaderManager* loaders = gaLoaderManager::instance();
    // Only the front-end and in-game loader modes get a loader, and so a progress bar; applyItems
    // reads its step counters.
    page.loader = runsLoader(owner.loaderMode) && loaders ? loaders->getLoader(owner.loaderMode) : nullptr;
    if (page.loader) {
        // Resets the counters so the bar starts empty for this load.
        page.loader->resetProgress();
        float texW = 0.0f, texH = 0.0f;
        elGraphicsDevice* graphics = elGraphicsDevice::instance();
        // A missing track texture or a zero width falls back to 1, so the scale below never
        // divides by zero.
        if (!graphics || !graphics->findTexture(elTextureResource(spriteSet.c_str()), "loading_bar", texW, texH) ||
            texW <= 0.0f)
            texW = 1.0f;
        // Scales the track to span four fifths of the screen: a texture 64 wide on a screen 1280
        // wide gets 16.
        page.barFullScale = 0.8f * w / texW;
        page.barTrack = makeSprite(spriteSet, "loading_bar", 0.5f * w, kBarLine * h, kPageAnchorCentre, kBarOrder);
        page.barTrack->setScale(page.barFullScale, 1.0f);
        float fillW = 0.0f, fillH = 0.0f;
        if (!graphics ||
            !graphics->findTexture(elTextureResource(spriteSet.c_str()), "loading_bar_fill", fillW, fillH) ||
            fillW <= 0.0f)
            fillW = texW;
        // Recomputed from the fill texture's own width; a missing fill falls back to the track's
        // width.
        page.barFullScale = 0.8f * w / fillW;
        // Anchored at its middle left at 0.1w, the fill grows rightward from the left end of the
        // centred track and reaches its right end, 0.9w, at full scale.
        page.barFill = makeSprite(spriteSet, "loading_bar_fill", 0.1f * w, kBarLine * h, kPageAnchorMiddleLeft, kBarOrder + 1);
        page.barFill->setScale(0.0f, 1.0f);
    }
    // 16.
    for (const elSSP<elVisual2d>& v : page.slots)
        if (v) page.view->addVisual(v.get());
    if (page.barTrack) page.view->addVisual(page.barTrack.get());
    if (page.barFill) page.view->addVisual(page.barFill.get());
    // Sorted once after all additions, so the render orders set above decide the drawing order.
    page.view->sortVisuals();
    // 17.
    gaGameHost::current().startFade(0, 0.0f, kFadeSeconds);
    gaGameHost::current().startFade(1, 0.0f, kFadeSeconds);
}

}  // namespace

// Only ASCII letters, digits, underscore and hyphen pass, so an empty name, or one with a slash, a
// dot or a space such as "../x", is refused.
bool isSafeDataName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string loadingIntroName() {
    const gaEventSetup* setup = gaEventSetup::instance();
    const int32_t colour = setup ? setup->driverColour : -1;
    static const char* const kCodes[4] = {"GNCI", "BNCI", "YNCI", "RNCI"};
    // The name is "VO", then the colour's code, then the event stem, upper-cased: colour 1 and
    // stem "abc" give "VOBNCIABC". An unknown colour leaves the code out.
    std::string name = std::string("VO") + (colour >= 0 && colour < 4 ? kCodes[colour] : "") + eventStem();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

const char* loadingColourWord(int32_t colour) {
    static const char* const kWords[4] = {"driverGreen", "driverBlue", "driverYellow", "driverRed"};
    // A colour outside 0..3 falls back to the first word.
    return colour >= 0 && colour < 4 ? kWords[colour] : kWords[0];
}

gaLoadingScales computeLoadingScales() {
    const elVec2 size = getUIScreenSize();
    gaLoadingScales scales;
    const float sx = size.x / 1280.0f, sy = size.y / 720.0f;
    scales.background = elVec2(sx, sy);
    // Near 16:9 (within 0.1) each axis scales on its own. Otherwise both axes take the larger
    // factor so the background covers the screen: 1024x768 gives 0.8 and about 1.067, so both
    // become 1.067. A zero height keeps the per-axis scales.
    if (size.y > 0.0f && std::fabs(1.7777778f - size.x / size.y) >= 0.1f) {
        const float m = sx > sy ? sx : sy;
        scales.background = elVec2(m, m);
    }
    // Text shrinks to 0.7 only at exactly 480 by 320.
    scales.text = size.x == 480.0f && size.y == 320.0f ? elVec2(0.7f, 0.7f) : elVec2(1.0f, 1.0f);
    return scales;
}

void buildLoadingScreen(gaLoadSaveScreen& owner, bool levelLoad) {
    const gaLoadingScales scales = computeLoadingScales();
    gaSaveGame* save = gaSaveGame::instance();
    // A save that the save game has suspended does not count as saving, so the saving caption does
    // not cross-fade in.
    if (save && save->savingSuspended) savingInProgress.store(0);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // An existing page is reused; a second call only reactivates the animation and starts the
    // renderer if it is stopped.
    if (!owner.loadingPage) {
        // The page's visuals are built only with the renderer stopped.
        assert(!(graphics && graphics->isLoadingRendererRunning()));
        owner.loadingPage = std::make_unique<gaLoadingPage>();
        gaLoadingPage& page = *owner.loadingPage;
        buildPage(owner, page, levelLoad, scales);
        // The drift's items point into page.items; endLoadingScreen clears them before the page is
        // freed.
        owner.drift->items.assign(Drift::kRoles, nullptr);
        for (size_t r = 0; r < Drift::kRoles; ++r) owner.drift->items[r] = &page.items[r];
        // Installed only after the items point at the page, and before the renderer starts below.
        Drift::setItemHook(applyItems, &page);
    }
    // The system button stays disabled until endLoadingScreen enables it again.
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(false);
    owner.screenReady = 1;
    owner.drift->active.store(1);
    if (graphics && graphics->isLoadingRendererRunning()) return;
    // The load/save state's own update is the wait loop: the game thread keeps
    // stepping it while the renderer draws.
    if (graphics) graphics->startLoadingRenderer(owner.drift.get());
}

void endLoadingScreen(gaLoadSaveScreen& owner) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        // Stopping first means no render call, item hook or tutorial update runs while the page is
        // torn down below.
        graphics->stopLoadingRenderer();
        // The page's visuals are released only with the renderer stopped.
        assert(!graphics->isLoadingRendererRunning());
    }
    gaGameHost::current().snapFadeToBlack(0, 2);
    // Cleared only after the renderer has stopped, because the hook's context is the page freed
    // below.
    Drift::setItemHook(nullptr, nullptr);
    Drift::setTutorialUpdate(nullptr);
    owner.drift->items.clear();
    if (gaTutorialManager* tutorials = gaTutorialManager::existing()) tutorials->releasePages();
    if (owner.loadingPage) {
        gaLoadingPage& page = *owner.loadingPage;
        // Stops the introduction's voice before the page that holds it is freed.
        if (page.introVoice) page.introVoice->stop();
        if (page.view) {
            for (const elSSP<elVisual2d>& v : page.slots)
                if (v) page.view->removeVisual(v.get());
            if (page.barTrack) page.view->removeVisual(page.barTrack.get());
            if (page.barFill) page.view->removeVisual(page.barFill.get());
        }
    }
    std::vector<std::string> ownSets;
    if (owner.loadingPage) {
        // Moved out before reset, which frees the page together with its list.
        ownSets = std::move(owner.loadingPage->ownSets);
        owner.loadingPage.reset();
    }
    // Cleared so that the next page's prompt is answered at once only when that page's own movie
    // sets it again.
    owner.drift->movieFinished.store(0);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (graphics) graphics->unloadTextureSet(elTextureResource(kCommonLoading));
    gaTutorialManager::destroy();
    // Once nothing of the page, its view or the introduction's pages shows
    // them any more: a set still shown stays loaded.
    if (graphics)
        for (const std::string& set : ownSets) graphics->unloadTextureSet(elTextureResource(set.c_str()));
    // Undoes the disabling done in buildLoadingScreen.
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(true);
}
