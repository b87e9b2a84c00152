/*
 * Picks the tutorial lesson due before an event and stages it. chooseTutorial weighs the event
 * setup, the first player's vehicle kind and the stunt unlocks, skipping lessons the save marks as
 * seen. startTutorial then points the video state at the lesson's movie, builds its picture pages
 * and voice-over, requests that state and marks the lesson seen. The pages are put on views by
 * attachToViews, advanced each frame by updatePages until isFinished, and torn down by
 * releasePages, which the destructor also calls. The chosen index is shared by kMovies, the save's
 * seen flags and usesVariantA.
 */
#include "game/menus/loading/tutorialmanager.h"

#include <cstdio>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "game/audio/subtitle.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/menus/loading/videoplayer.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"

// Indexed by lesson; the part after the last slash (for example VOGMT1) names the picture sheet,
// the voice-over and the subtitle key in buildTutorialPages.
const char* const gaTutorialManager::kMovies[kTutorialCount] = {
    "Movies/VOGMT1", "Movies/VOGMT2", "Movies/VOGMT3", "Movies/VOGMT4", "Movies/VOGMT5",
    "Movies/VOGMT6", "Movies/VOGMT7", "Movies/VOGMT8", "Movies/VOGMT9", "Movies/VOSAT1",
    "Movies/VOSAT2", "Movies/VOSAT3", "Movies/VOSAT4", "Movies/VOMT1",  "Movies/VOMT2",
    "Movies/VOMT3",  "Movies/VOMT4",  "Movies/VOMT5",  "Movies/VOMT6",
};

namespace {

constexpr int32_t kPictureAnchor = 4;
// fileNameOfPath cuts longer names to this many characters.
constexpr size_t kFileNameChars = 63;

// An invalid name never matches; otherwise this is a plain substring test anywhere in the name.
bool contains(const elName& name, const char* part) {
    return name.isValid() && std::strstr(name.c_str(), part) != nullptr;
}

// Without a profile there is nowhere to record a lesson as seen: none is due.
bool seen(int32_t index) {
    gaSaveGame* save = gaSaveGame::instance();
    if (!save || !save->progression) return true;
    // An index outside the table counts as unseen; only chooseTutorial's final range check rejects
    // it.
    return index >= 0 && index < kTutorialCount && save->progression->tutorialSeen[index] != 0;
}

// "a" pictures (horizontal) for these lessons, "b" (vertical) for the others.
bool usesVariantA(int32_t index) {
    switch (index) {
    case 0: case 2: case 6: case 9: case 10: case 11: case 12: case 13: case 16: case 18: return true;
    default: return false;
    }
}

// Null visuals are ignored, so callers need no check.
void setVisualPosition(elVisual2d* v, const elVec2& p) {
    if (v) v->setPosition(p.x, p.y);
}

}  // namespace

// Gives three end points and three start points two screen sizes away, so the pictures slide in
// from off-screen. Horizontal on 1280x720: base x is 280, 640, 1000 at y 360; the shifts below
// make the targets 280, 440, 600, while the starts stay at base x minus 2560, so later pictures
// travel further. Vertical: targets at x 640 with y 140, 240, 340, each starting with y 1440 less.
gaTutorialLayout computeTutorialPageLayout(bool vertical) {
    const elVec2 size = getUIScreenSize();
    const float w = size.x, h = size.y;
    gaTutorialLayout layout;
    if (vertical) {
        layout.targets[0] = elVec2(0.5f * w, 0.25f * h - 40.0f);
        layout.targets[1] = elVec2(0.5f * w, 0.5f * h - 120.0f);
        layout.targets[2] = elVec2(0.5f * w, 0.75f * h - 200.0f);
        for (int i = 0; i < 3; ++i) layout.starts[i] = elVec2(layout.targets[i].x, layout.targets[i].y - 2.0f * h);
    } else {
        const float xs[3] = {0.25f * w - 40.0f, 0.5f * w, 0.75f * w + 40.0f};
        for (int i = 0; i < 3; ++i) {
            layout.targets[i] = elVec2(xs[i], 0.5f * h);
            layout.starts[i] = elVec2(xs[i] - 2.0f * w, 0.5f * h);
        }
        layout.targets[1].x -= 200.0f;
        layout.targets[2].x -= 400.0f;
    }
    return layout;
}

// A null path or a path with no slash gives an empty name, not the whole path.
std::string fileNameOfPath(const char* path) {
    if (!path) return std::string();
    const char* slash = std::strrchr(path, '/');
    if (!slash) return std::string();
    std::string name(slash + 1);
    if (name.size() > kFileNameChars) name.resize(kFileNameChars);
    return name;
}

// Created on first use; destroy deletes it and clears the pointer, so the next call makes a fresh
// one.
gaTutorialManager* gaTutorialManager::instance() {
    if (!s_instance) s_instance = new gaTutorialManager();
    return s_instance;
}

void gaTutorialManager::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

// releasePages first takes the pictures and background off their views and stops the voice; the
// pointer is cleared only if it still refers to this object.
gaTutorialManager::~gaTutorialManager() {
    releasePages();
    background.reset();
    secondViewVisual.reset();
    pageView.reset();
    backgroundView.reset();
    clearImages();
    if (s_instance == this) s_instance = nullptr;
}

// Each choose call that applies to an unseen lesson overwrites tutorialIndex, so the last match in
// this order wins: with race type 0 and the red stunt button both open and unseen, the red stunt
// lesson is picked. kTutorialEvent always applies, so it is chosen whenever it is unseen and
// nothing later matches.
bool gaTutorialManager::chooseTutorial() {
    gaPlayerList* players = gaPlayerList::instance();
    // Returns before tutorialIndex is reset, so the previous choice stays in it.
    if (!players) return false;
    tutorialIndex = kTutorialNone;
    auto choose = [&](bool applies, int32_t index) {
        if (applies && !seen(index)) tutorialIndex = index;
    };
    const gaEventSetup* setup = gaEventSetup::instance();
    // Setup mode 0 offers only the hub lesson.
    if (setup && setup->mode == 0) {
        choose(true, kTutorialHub);
    } else {
        const gaEventInfo* event = setup ? &setup->event : nullptr;
        const int32_t raceType = event ? event->eventType() : -1;
        // The first player's vehicle kind is the value the lessons are chosen by.
        const gaPlayerBase* first = players->allPlayers.empty() ? nullptr : players->allPlayers.front();
        const int32_t kind = first ? first->vehicleKind() : -1;
        choose((event && contains(event->vehicle, "bone")) || kind == 7, kTutorialBoneOrKind7);
        choose(kind == 4 || kind == 2, kTutorialKind2Or4);
        // Race type 2 alone is enough; other events reach the same lesson through a name
        // containing "b4" or "b18", or race type 12.
        if (raceType == 2)
            choose(true, kTutorialRaceType2);
        else
            choose(event && (contains(event->eventName, "b4") || raceType == 12 || contains(event->eventName, "b18")),
                   kTutorialRaceType2);
        choose(raceType == 0, kTutorialRaceType0);
        choose(raceType == 14, kTutorialRaceType14);
        choose(raceType == 21, kTutorialRaceType21);
        choose(true, kTutorialEvent);
        choose(raceType == 7 || raceType == 28, kTutorialRaceType7Or28);
        const gaUnlockManager* unlocks = gaUnlockManager::instance();
        // With no unlock manager every stunt lesson is treated as locked.
        auto open = [&](const char* name) { return unlocks && !unlocks->isLocked(elName(name)); };
        choose(open("AM_GreenStuntBtn"), kTutorialGreenStunt);
        choose(open("AM_BlueStuntBtn"), kTutorialBlueStunt);
        choose(open("AM_YellowStuntBtn"), kTutorialYellowStunt);
        choose(open("AM_RedStuntBtn"), kTutorialRedStunt);
    }
    // Only the table's own indices count as due.
    return tutorialIndex >= 0 && tutorialIndex < kTutorialCount;
}

// The movie name is set before the video state is requested so that it plays this lesson's clip;
// the lesson is marked seen at once, even when no video state exists, so the next chooseTutorial
// passes over it.
bool gaTutorialManager::startTutorial() {
    if (!chooseTutorial()) return false;
    gaStateManager* states = gaStateManager::instance();
    gaVideoPlayer* video = states ? dynamic_cast<gaVideoPlayer*>(states->getState(kStateVideo)) : nullptr;
    if (video) video->movieName = kMovies[tutorialIndex];
    buildTutorialPages(tutorialIndex);
    if (states) states->requestState(kStateVideo);
    gaSaveGame* save = gaSaveGame::instance();
    if (save && save->progression) save->progression->setTutorialSeen(tutorialIndex);
    return true;
}

// For index 0 (variant A, horizontal): name VOGMT1, sheet common/tutorials/VOGMT1, voice
// VO/<folder>TUTORIAL/VOGMT1/VOGMT1, pictures image1a, image2a and so on. Out-of-range indices
// build nothing.
void gaTutorialManager::buildTutorialPages(int32_t index) {
    if (index < 0 || index >= kTutorialCount) return;
    const bool variantA = usesVariantA(index);
    const bool vertical = !variantA;
    const gaTutorialLayout layout = computeTutorialPageLayout(vertical);
    const std::string name = fileNameOfPath(kMovies[index]);
    const std::string sheet = "common/tutorials/" + name;
    const elStringManager* strings = elStringManager::instance();
    const char* folder = gaVoEventManager::languageFolder(strings ? strings->getCurrentLanguageCode() : "");
    voicePath = std::string("VO/") + folder + "TUTORIAL/" + name + "/" + name;
    const char suffix = variantA ? 'a' : 'b';
    std::vector<gaTutorialImage> pictures;
    for (int i = 0; i < kPictures; ++i) {
        const std::string image = "image" + std::to_string(i + 1) + suffix;
        // A delay of -1 tells buildPages to take this picture's timing from the subtitles.
        pictures.emplace_back(sheet.c_str(), image.c_str(), layout.starts[i], layout.targets[i], -1.0f);
    }
    buildBackground("common/tutorials/background");
    // Side subtitles go with the horizontal layout, that is, variant A.
    buildPages(pictures, name.c_str(), !vertical);
}

void gaTutorialManager::buildPages(const std::vector<gaTutorialImage>& pictures, const char* subtitleKey,
                                   bool sideSubtitles) {
    images = pictures;
    gaSubtitle* subtitle = gaSubtitle::instance();
    if (subtitle) subtitle->load(subtitleKey, sideSubtitles);
    for (size_t i = 0; i < images.size(); ++i) {
        gaTutorialImage& image = images[i];
        elVisual2d* v = new elVisual2d(elTextureResource(image.sheet.c_str()), elTextureResource(image.image.c_str()));
        v->anchor = kPictureAnchor;
        v->renderOrder = kPictureOrder;
        setVisualPosition(v, image.start);
        image.visual = v;
        // The exact -1 is the marker set by buildTutorialPages; without subtitles the fallback
        // gives 0.5, 3.5 and 6.5 s for the first three pictures.
        if (image.delay == -1.0f)
            image.delay = subtitle ? subtitle->getPageTime(static_cast<int32_t>(i)) : 3.0f * float(i) + 0.5f;
    }
    // The end hold counts down only once every picture has arrived; justBuilt stays set until the
    // first updatePages.
    remaining = kEndHold;
    justBuilt = 1;
    // The previous voice handle is dropped before a new one starts; with an empty voicePath no
    // voice plays and isFinished does not wait for one.
    voice.reset();
    if (!voicePath.empty())
        if (elAudioManager* audio = elAudioManager::instance()) {
            const elAudioName name(voicePath.c_str());
            // loadingVoice selects the audio manager's loading-sound call instead of an ordinary
            // sound.
            if (loadingVoice)
                audio->playLoadingSound(voice, name, 0, 1.0f, 0.0f, nullptr, kVoiceGroups);
            else
                audio->playSound(voice, name, 0, 1.0f, 0.0f, nullptr, kVoiceGroups, nullptr);
        }
    skipped = 0;
}

void gaTutorialManager::buildBackground(const char* sheet) {
    const elVec2 size = getUIScreenSize();
    // Centred on the UI screen with the same anchor as the pictures, drawn at the background
    // order.
    background = new elVisual2d(elTextureResource(sheet), elTextureResource("bgimage"));
    background->anchor = kPictureAnchor;
    background->renderOrder = kBackgroundOrder;
    background->setPosition(0.5f * size.x, 0.5f * size.y);
}

// Needs buildTutorialPages first, since it attaches visuals already made; the views are held until
// releasePages. Subtitles are shown on the page view even when that view is null.
void gaTutorialManager::attachToViews(elViewport* page, elViewport* second) {
    pageView = page;
    backgroundView = second;
    if (pageView) {
        for (gaTutorialImage& image : images)
            if (image.visual) pageView->addVisual(image.visual.get());
        if (background) pageView->addVisual(background.get());
    }
    if (backgroundView && secondViewVisual) backgroundView->addVisual(secondViewVisual.get());
    if (gaSubtitle* subtitle = gaSubtitle::instance()) subtitle->show(pageView.get(), false);
}

// Each picture with time left counts down; once its delay falls below kArrivalWindow it moves
// kSlideShare of the remaining distance per call, an easing whose speed follows the frame rate,
// and snaps onto its target when the delay reaches 0.
void gaTutorialManager::updatePages(float seconds) {
    allArrived = 1;
    // Kept as is: with no pictures nothing counts down and no skip is read.
    if (images.empty()) return;
    for (gaTutorialImage& image : images) {
        // Pictures already landed, or without a visual, do not hold up allArrived.
        if (image.delay <= 0.0f || !image.visual) continue;
        allArrived = 0;
        image.delay -= seconds;
        if (image.delay < kArrivalWindow) {
            if (image.delay < 0.0f) image.delay = 0.0f;
            const elVec2 p = image.visual->position;
            setVisualPosition(image.visual.get(), elVec2(p.x + kSlideShare * (image.target.x - p.x),
                                                         p.y + kSlideShare * (image.target.y - p.y)));
            if (image.delay == 0.0f) setVisualPosition(image.visual.get(), image.target);
        }
    }
    // The end hold starts only after the last picture lands.
    if (allArrived) remaining -= seconds;
    justBuilt = 0;
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    // A press of A on device 0 skips the lesson.
    if (device && device->wasPressed(elButtonA)) skipped = 1;
}

// A skip ends it at once; otherwise the pictures must have landed, the end hold run out and the
// voice, if any, stopped playing.
bool gaTutorialManager::isFinished() {
    if (skipped) return true;
    return allArrived && remaining <= 0.0f && (!voice || !voice->isPlaying());
}

// Each picture's texture set is unloaded by its sheet name as the picture is removed; that happens
// only when a page view was attached, but the image list, voice and subtitles are cleared either
// way.
void gaTutorialManager::releasePages() {
    if (pageView) {
        elGraphicsDevice* graphics = elGraphicsDevice::instance();
        for (gaTutorialImage& image : images) {
            if (!image.visual) continue;
            pageView->removeVisual(image.visual.get());
            image.visual.reset();
            // The set's name stays held across the release.
            const elTextureResource set(image.sheet.c_str());
            if (graphics) graphics->unloadTextureSet(set);
        }
        if (background) pageView->removeVisual(background.get());
        background.reset();
        pageView.reset();
    }
    if (backgroundView) {
        if (secondViewVisual) backgroundView->removeVisual(secondViewVisual.get());
        secondViewVisual.reset();
        backgroundView.reset();
    }
    if (voice) {
        voice->stop();
        voice.reset();
    }
    voicePath.clear();
    clearImages();
    if (gaSubtitle* subtitle = gaSubtitle::instance()) subtitle->clear();
}

// Swapping with an empty vector also gives back the storage, which clear would keep.
void gaTutorialManager::clearImages() { std::vector<gaTutorialImage>().swap(images); }
