// gaTutorialManager: the short illustrated lessons. It decides which lesson is due,
// builds its three sliding pictures, their background and the voice-over line,
// moves the pictures in and tells when the lesson is over. The loading screen's
// event introductions use the same pages with their own sheets.
//
// Threads: while the loading screen shows an introduction the renderer thread runs
// updatePages (through the load/save state's callback); the main thread builds and
// releases pages only with that renderer stopped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"

// One picture page.
struct gaTutorialImage {
    gaTutorialImage() = default;
    gaTutorialImage(const char* sheet, const char* image, const elVec2& start, const elVec2& target, float delay)
        : sheet(sheet), image(image), start(start), target(target), delay(delay) {}

    std::string sheet;
    std::string image;
    elVec2 start{0.0f, 0.0f};
    elVec2 target{0.0f, 0.0f};
    // Seconds until it has arrived; -1 takes the subtitle script's page time.
    float delay = -1.0f;
    elSSP<elVisual2d> visual;
};

struct gaTutorialLayout {
    elVec2 targets[3];
    elVec2 starts[3];
};

// Where the three pictures rest and wait: dropping from above when vertical, else
// coming in from the left and leaving the right side to the subtitles.
gaTutorialLayout computeTutorialPageLayout(bool vertical);
// The text after the last "/" (at most 63 characters); empty without a "/".
std::string fileNameOfPath(const char* path);

// Tutorial indices and the lesson table.
enum gaTutorialId : int32_t {
    kTutorialNone = -1,
    kTutorialHub = 0,
    kTutorialBoneOrKind7 = 1,
    kTutorialKind2Or4 = 2,
    kTutorialRaceType2 = 3,
    kTutorialRaceType0 = 4,
    kTutorialRaceType14 = 5,
    kTutorialRaceType21 = 6,
    kTutorialEvent = 7,
    kTutorialRaceType7Or28 = 8,
    kTutorialRedStunt = 9,
    kTutorialYellowStunt = 10,
    kTutorialBlueStunt = 11,
    kTutorialGreenStunt = 12,
    kTutorialCount = 19,
};

class gaTutorialManager {
public:
    static constexpr int32_t kPictures = 3;
    static constexpr int32_t kPictureOrder = 9000;
    static constexpr int32_t kBackgroundOrder = 8990;
    static constexpr float kEndHold = 3.0f;
    static constexpr float kArrivalWindow = 1.0f;
    // Kept as is: an arriving picture closes a fifth of its distance per update.
    static constexpr float kSlideShare = 0.2f;
    static constexpr uint32_t kVoiceGroups = 8;
    static const char* const kMovies[kTutorialCount];

    // The manager, made on first use.
    static gaTutorialManager* instance();
    static gaTutorialManager* existing() { return s_instance; }
    // Deletes the manager and clears the global instance.
    static void destroy();

    gaTutorialManager() = default;
    virtual ~gaTutorialManager();
    gaTutorialManager(const gaTutorialManager&) = delete;
    gaTutorialManager& operator=(const gaTutorialManager&) = delete;

    // Sets the index of the due lesson (-1 when none); true when one is due.
    bool chooseTutorial();
    // Plays the due lesson in the video state; false when none is due.
    bool startTutorial();
    void buildTutorialPages(int32_t index);
    void buildPages(const std::vector<gaTutorialImage>& images, const char* subtitleKey, bool sideSubtitles);
    void buildBackground(const char* sheet);
    void attachToViews(elViewport* pageView, elViewport* backgroundView);
    void updatePages(float seconds);
    bool isFinished();
    void releasePages();
    void clearImages();

    int32_t tutorialIndex = kTutorialNone;
    std::vector<gaTutorialImage> images;
    float remaining = 0.0f;
    elSSP<elVisual2d> background;
    // No operation creates it; attaching and releasing accept its absence.
    elSSP<elVisual2d> secondViewVisual;
    uint8_t allArrived = 0;
    elSSP<elViewport> pageView;
    elSSP<elViewport> backgroundView;
    std::string voicePath;
    elSSP<elAudio> voice;
    uint8_t justBuilt = 0;
    uint8_t skipped = 0;
    // The loading screen's introductions speak through the loading sounds, which
    // advance while the game thread is blocked.
    uint8_t loadingVoice = 0;

private:
    static inline gaTutorialManager* s_instance = nullptr;
};
