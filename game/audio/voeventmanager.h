// Voice-over events: game code asks for a line by event id; the manager resolves the id
// to an event of "config/vo_audio", decides by chance, cool-down and priority whether
// to speak, plays the event's next line as the game audio manager's hub line (ducking
// the music) and shows its subtitle. One line speaks at a time; a more important request
// cuts it off, and one request can wait for it to end. In the hub it also runs the
// public-address announcements.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptref.h"
#include "game/base/singleton.h"

class gaSubtitle;

class gaVoEventManager : public gaSingleton<gaVoEventManager> {
public:
    static constexpr const char* kSingletonName = "gaVoEventManager";
    // Event ids 0..26; 27 means that no event is set.
    static constexpr int32_t kNoEvent = 27;
    static constexpr int32_t kEventCount = 27;
    static constexpr int32_t kPreStage = 5;
    static constexpr int32_t kTeamLastChallenge = 6;
    static constexpr int32_t kAllChallenges = 7;

    struct EventDef {
        std::string name;
        std::string rootDir;
        int32_t priority = 0;
        float probability = 1.0f;
        float coolDown = 0.0f;
        int32_t firstLine = 0;
        int32_t endLine = 0;
        int32_t currentLine = 0;
        float lastPlayTime = 0.0f;  // game time of the last play; 0 = never
    };
    struct Current {
        int32_t id = kNoEvent;
        std::string name;
        std::string rootDir;
        int32_t priority = 0;
        float probability = 1.0f;
        float coolDown = 0.0f;
    };

    // The event key of an id before substitution ("" outside 0..26).
    static const char* eventKey(int32_t id);
    // The language folder ("US/", "FR/", ...) of a language code.
    static const char* languageFolder(const char* language);

    gaVoEventManager();
    virtual ~gaVoEventManager();

    virtual void update();
    virtual void load();
    virtual void prepareLines();
    virtual void stopAll();
    virtual void reset();

    bool triggerEvent(int32_t id);
    void stopCurrentLine();
    void playStageLine(int32_t stage);
    void resetHubAnnouncements();

    // The key of an id after substitution ("" when it names no event).
    std::string resolveKey(int32_t id) const;
    EventDef* findEvent(int32_t id);
    // Reads one events table; frontEnd reads only priority, rootDir and resource.
    void readEvents(const elScriptRef& table, bool frontEnd);
    // Reads the "VoAudio" table of the configuration for the current load.
    void readConfiguration(const elScriptRef& voAudio);
    // Game time: the scaled steps accumulated.
    float now() const { return gameTime; }

    std::map<std::string, EventDef> events;
    std::vector<elAudioName> lines;
    Current current;
    elSSP<elAudio> currentSound;
    bool gapEnabled = false;
    float lineGap = 0.5f;
    float gapLeft = 0.0f;
    int32_t pendingEvent = kNoEvent;
    gaSubtitle* subtitle = nullptr;
    int32_t stageNumber = 0;
    int32_t assetOption = 0;
    float coolDownTime = 0.5f;
    float defaultProbability = 1.0f;
    bool inLevel = false;
    std::vector<elAudioName> hubLinesA;
    std::vector<elAudioName> hubLinesB;
    std::vector<elAudioName> hubLinesC;
    std::vector<elMatrix43> paPoints;
    elSSP<elAudio> hubSound;
    float hubTimer = 5.0f;
    int32_t hubPhase = 0;
    bool hubSpeaking = true;
    float gameTime = 0.0f;
    // Ids asked for, newest last (the last 32; diagnostics and tests).
    std::vector<int32_t> requestLog;

private:
    static void updateHook(void* self);
    elSSP<elAudio> playNextLine(EventDef& event);
    void resetCurrent();
    void hubAnnouncements(float seconds);
    void playHubLine(const std::vector<elAudioName>& list);
    gaSubtitle* subtitles();
};
