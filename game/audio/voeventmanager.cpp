/*
 * Runs voice-over playback. load reads "config/vo_audio" into a map of events, each owning a
 * half-open range of the shared lines vector, and prepareLines preloads and shuffles those ranges.
 * triggerEvent resolves an id to a key by substituting driver colour and stage, then speaks the
 * event's next line through playNextLine. While a line speaks or the gap after it runs,
 * triggerEvent may instead cut the line off and park the id in pendingEvent. update, driven by the
 * audio manager's hook, advances game time, counts the gap down and fires the parked request once
 * the gap ends; in the hub it also chains announcement lines whose volume depends on distance to
 * public-address points.
 */
#include "game/audio/voeventmanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/core/math/random.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/singleton.h"
#include "game/audio/audiogame.h"
#include "game/audio/audiomanager.h"
#include "game/audio/soundtable.h"
#include "game/audio/subtitle.h"
#include "game/save/savegame.h"

namespace {

// Indexed by event id; '%' stands for the driver colour letter and '#' for the stage digit, both
// filled in by resolveKey.
const char* const kEventKeys[gaVoEventManager::kEventCount] = {
    "VOGOS1",   "VOGOS4",   "VOGOS3",   "VOGOS2",   "VOGOS5",   "VO%NST#",  "VO%NSTS",  "VO%NSTSA", "VO%NIGLC",
    "VO%NIGMC", "VO%NIGHC", "VO%NIGGC", "VO%NIGW",  "VO%NIGTC", "VO%NIGOF", "VO%NIGSM", "VO%NIGCU", "VO%NIGBC",
    "VO%NIGRW", "VO%NIGRF", "VO%NRLB",  "VO%NRLB4", "VO%NBFS",  "VO%NRUC",  "",         "",         "",
};
// kColourLetters and kDriverTables are both indexed by driver colour 0..3 and must stay in the
// same order.
const char kColourLetters[4] = {'G', 'B', 'Y', 'R'};
const char* const kDriverTables[4] = {"GreenDriver", "BlueDriver", "YellowDriver", "RedDriver"};
constexpr int kRequestLogSize = 32;

// A missing or non-finite field gives the fallback, so a script entry cannot bring NaN into timers
// or probabilities.
float number(const elScriptRef& table, const char* name, float fallback) {
    if (!table.hasField(name)) return fallback;
    const float v = table.getFloat(name);
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

const char* gaVoEventManager::eventKey(int32_t id) {
    return id >= 0 && id < kEventCount ? kEventKeys[id] : "";
}

const char* gaVoEventManager::languageFolder(const char* language) {
    struct entry {
        const char* code;
        const char* folder;
    };
    // Both "pt" and "br" map to "BR/"; a null or unlisted code gives "US/".
    static const entry kFolders[] = {{"fr", "FR/"}, {"it", "IT/"}, {"de", "DE/"}, {"es", "ES/"},
                                     {"la", "LA/"}, {"nl", "NL/"}, {"pt", "BR/"}, {"br", "BR/"}};
    if (language)
        for (const entry& e : kFolders)
            if (std::strcmp(language, e.code) == 0) return e.folder;
    return "US/";
}

gaVoEventManager::gaVoEventManager() {
    // reset runs before the update hook is registered, so the first update already sees empty
    // state.
    reset();
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->addUpdateHook(this, &gaVoEventManager::updateHook);
}

gaVoEventManager::~gaVoEventManager() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->removeUpdateHook(this, &gaVoEventManager::updateHook);
    currentSound.reset();
    hubSound.reset();
}

void gaVoEventManager::updateHook(void* self) { static_cast<gaVoEventManager*>(self)->update(); }

gaSubtitle* gaVoEventManager::subtitles() {
    if (!subtitle) subtitle = gaSubtitle::instance();
    return subtitle;
}

std::string gaVoEventManager::resolveKey(int32_t id) const {
    // Example: with driver colour 1 and stageNumber 3, "VO%NST#" becomes "VOBNST3". An
    // out-of-range colour or stage returns an empty key, which findEvent treats as no event.
    std::string key = eventKey(id);
    if (key.empty()) return key;
    const size_t percent = key.find('%');
    if (percent != std::string::npos) {
        const int32_t colour = gaAudioGameLink().driverColour();
        if (colour < 0 || colour > 3) return std::string();
        key[percent] = kColourLetters[colour];
    }
    const size_t hash = key.find('#');
    if (hash != std::string::npos) {
        if (stageNumber < 0 || stageNumber > 9) return std::string();
        key[hash] = static_cast<char>('0' + stageNumber);
    }
    return key;
}

gaVoEventManager::EventDef* gaVoEventManager::findEvent(int32_t id) {
    const std::string key = resolveKey(id);
    if (key.empty()) return nullptr;
    auto it = events.find(key);
    return it == events.end() ? nullptr : &it->second;
}

// ---- loading ----

void gaVoEventManager::load() {
    events.clear();
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/vo_audio"));
    if (inLevel) {
        // The asset option is drawn before readConfiguration because readEvents uses it to choose
        // between the Opt1 and Opt2 pools.
        assetOption = gaAudioGameLink().randomMT().nextUnit() < 0.5f ? 0 : 1;
        if (gaAudioGameLink().trackIsHub()) {
            const char* folder = languageFolder(gaAudioGameLink().language());
            auto fill = [&](std::vector<elAudioName>& list, const char* stem, int count) {
                list.clear();
                for (int i = 1; i <= count; ++i) {
                    // Builds names such as "VO/US/hub/VOHPAA1"; the counts 10, 9 and 10 fix the
                    // sizes of the three announcement lists, and only the first A line is
                    // preloaded.
                    const std::string name = std::string("VO/") + folder + "hub/" + stem + std::to_string(i);
                    list.emplace_back(name.c_str());
                }
            };
            fill(hubLinesA, "VOHPAA", 10);
            fill(hubLinesB, "VOHPAB", 9);
            fill(hubLinesC, "VOHPAC", 10);
            if (elAudioManager* engine = elSingleton<elAudioManager>::instance()) engine->preloadSound(hubLinesA[0]);
        }
    }
    if (context) readConfiguration(context->getGlobal("VoAudio"));
    // lineGap copies coolDownTime only after readConfiguration, so a configured CoolDownTime
    // becomes the pause after each line; the gap is active only in a level.
    gapEnabled = inLevel;
    lineGap = coolDownTime;
}

void gaVoEventManager::readConfiguration(const elScriptRef& voAudio) {
    if (voAudio.type() != kScriptTable) return;
    coolDownTime = std::max(0.0f, number(voAudio, "CoolDownTime", 0.5f));
    // The value is a percentage: the default 100 gives 1.0, so events without their own
    // probability always pass the chance test.
    defaultProbability = number(voAudio, "DefaultProbablity", 100.0f) / 100.0f;
    if (inLevel) {
        const int32_t colour = gaAudioGameLink().driverColour();
        // In a level only the table of the current driver colour is read, so an out-of-range
        // colour loads no events.
        if (colour >= 0 && colour <= 3) readEvents(voAudio.get(kDriverTables[colour]), false);
    } else {
        readEvents(voAudio.get("FrontEnd"), true);
    }
}

void gaVoEventManager::readEvents(const elScriptRef& table, bool frontEnd) {
    if (table.type() != kScriptTable) return;
    const char* folder = languageFolder(gaAudioGameLink().language());
    for (elScriptRef key = table.firstKey(); !key.isNil(); key = table.nextKey(key)) {
        if (key.type() != kScriptString) continue;
        const char* text = key.toString();
        // The first definition of a key wins, and later duplicates are skipped.
        if (!text || events.count(text)) continue;
        const elScriptRef value = table.get(key);
        EventDef e;
        e.name = text;
        e.probability = frontEnd ? 1.0f : defaultProbability;
        if (value.type() == kScriptTable) {
            if (const char* root = value.getString("rootDir")) e.rootDir = root;
            e.priority = gaTruncatedInt(number(value, "priority", 0.0f));
            if (!frontEnd) {
                const float p = number(value, "probability", 0.0f);
                // Only 0 < p <= 100 overrides the default; for example 40 gives 0.4, while 0 or
                // 150 keep defaultProbability. Front-end events keep 1.0 and no cool-down.
                if (p > 0.0f && p <= 100.0f) e.probability = p / 100.0f;
                e.coolDown = number(value, "coolDownTime", 0.0f);
            }
        }
        auto lineName = [&](const char* resource) {
            const std::string name = std::string("VO/") + folder + e.rootDir + "/" + (resource ? resource : "");
            return elAudioName(name.c_str());
        };
        // All three indices start at the current end of lines. An event without resources
        // therefore gets an empty range, and playNextLine plays an empty name for it.
        e.firstLine = e.currentLine = e.endLine = static_cast<int32_t>(lines.size());
        if (value.type() == kScriptTable) {
            if (value.hasField("resource")) {
                lines.push_back(lineName(value.getString("resource")));
            } else if (!frontEnd && value.hasField("AssetPool")) {
                elScriptRef pool = value.get("AssetPool");
                const char* option = assetOption == 0 ? "Opt1" : "Opt2";
                // When the chosen option subtable is missing, the pool table itself is read as the
                // list of entries.
                if (pool.type() == kScriptTable && pool.hasField(option)) pool = pool.get(option);
                const int32_t count = pool.type() == kScriptTable ? pool.getLength() : 0;
                for (int32_t i = 0; i < count; ++i) {
                    const elScriptRef item = pool.getAt(i);
                    if (item.type() != kScriptTable) continue;
                    lines.push_back(lineName(item.getString("resource")));
                }
            }
        }
        e.endLine = static_cast<int32_t>(lines.size());
        events.emplace(e.name, e);
    }
}

void gaVoEventManager::prepareLines() {
    if (elAudioManager* engine = elSingleton<elAudioManager>::instance())
        for (const elAudioName& line : lines) engine->preloadSound(line);
    elRandomMT& mt = gaAudioGameLink().randomMT();
    for (auto& [key, e] : events) {
        const int32_t n = e.endLine - e.firstLine;
        // Fisher–Yates shuffle confined to each event's range: for i = 2 and u = 0.5, j =
        // floor(1.5) = 1. The modulo keeps j at most i if u * (i + 1) rounds up to i + 1.
        for (int32_t i = 1; i < n; ++i) {
            const int32_t j = static_cast<int32_t>(mt.nextUnit() * static_cast<float>(i + 1)) % (i + 1);
            std::swap(lines[static_cast<size_t>(e.firstLine + i)], lines[static_cast<size_t>(e.firstLine + j)]);
        }
    }
}

// ---- speaking ----

void gaVoEventManager::resetCurrent() {
    current = Current();
    currentSound.reset();
}

elSSP<elAudio> gaVoEventManager::playNextLine(EventDef& e) {
    // With two lines or more the line moves on before it plays, so the first play of
    // a multi-line event speaks its second line (of the shuffled order).
    if (e.endLine - e.firstLine >= 2) {
        ++e.currentLine;
        if (e.currentLine >= e.endLine) e.currentLine = e.firstLine;
    }
    e.lastPlayTime = now();
    // An event without lines plays an empty name and stays silent.
    elAudioName line;
    if (e.currentLine >= e.firstLine && e.currentLine < e.endLine) line = lines[static_cast<size_t>(e.currentLine)];
    // The line plays as the game audio manager's hub line. A missing manager gives an empty
    // handle, which callers read as nothing playing.
    gaAudioManager* audio = gaAudioManager::instance();
    elSSP<elAudio> sound = audio ? audio->playHubLine(line, inLevel) : elSSP<elAudio>();
    if (sound && line.isValid()) {
        const std::string text = line.c_str();
        const size_t cut = text.find_last_of("/\\");
        // The subtitle key is the name after the last slash or backslash, e.g. "VO/US/intro/line3"
        // gives "line3".
        const std::string key = cut == std::string::npos ? text : text.substr(cut + 1);
        if (!key.empty())
            if (gaSubtitle* s = subtitles()) {
                s->load(key.c_str(), false);
                s->show(gaAudioGameLink().subtitleView(), false);
            }
    }
    return sound;
}

bool gaVoEventManager::triggerEvent(int32_t id) {
    // Every request is logged, valid or not, and the log keeps only the newest 32 ids.
    requestLog.push_back(id);
    if (requestLog.size() > kRequestLogSize) requestLog.erase(requestLog.begin());
    if (id < 0 || id >= kEventCount) return false;
    // This branch runs only when nothing speaks and no gap is counting down.
    if (!((gapEnabled && gapLeft > 0.0f) || currentSound)) {
        EventDef* e = findEvent(id);
        if (!e) return false;
        current.id = id;
        current.name = e->name;
        current.rootDir = e->rootDir;
        current.priority = e->priority;
        current.probability = e->probability;
        current.coolDown = e->coolDown;
        const float u = gaAudioGameLink().randomMT().nextUnit();
        // The chance test passes with probability p: for p = 0.25, a uniform u passes only when u
        // >= 0.75. The cool-down applies only after a first play, since lastPlayTime 0 means never
        // played.
        bool pass = u >= 1.0f - e->probability;
        if (pass && e->lastPlayTime != 0.0f) pass = e->coolDown < now() - e->lastPlayTime;
        if (!pass) {
            resetCurrent();
            return false;
        }
        // The result is true only when a sound handle came back; the chosen line has already
        // advanced either way.
        currentSound = playNextLine(*e);
        return static_cast<bool>(currentSound);
    }
    // A line is speaking or the gap runs.
    EventDef* e = findEvent(id);
    if (!e) return false;
    // A strictly higher priority cuts the speaking line and opens a zero-length gap, so the next
    // update fires the parked request at once.
    if (currentSound && e->priority > current.priority) {
        gaAudioManager* audio = gaAudioManager::instance();
        if (audio && audio->hubLine) {
            audio->hubLine->stop();
            stopCurrentLine();
        }
        gapEnabled = true;
        gapLeft = 0.0f;
    }
    // stopCurrentLine clears pendingEvent, so the request is parked afterwards. Priority-0
    // requests made during a line or gap are dropped, and a newer parked request replaces an older
    // one.
    if (e->priority > 0) pendingEvent = id;
    return false;
}

void gaVoEventManager::stopCurrentLine() {
    if (currentSound) currentSound->stop();
    resetCurrent();
    if (gaSubtitle* s = subtitles()) s->clear();
    // A stopped line also drops the request waiting for it.
    pendingEvent = kNoEvent;
}

void gaVoEventManager::stopAll() {
    resetHubAnnouncements();
    stopCurrentLine();
    gapEnabled = false;
    if (gaSubtitle* s = subtitles()) s->clear();
}

void gaVoEventManager::reset() {
    stopAll();
    events.clear();
    lines.clear();
    paPoints.clear();
    hubLinesA.clear();
    hubLinesB.clear();
    hubLinesC.clear();
    if (gaSubtitle* s = subtitles()) s->clear();
}

void gaVoEventManager::playStageLine(int32_t stage) {
    // Stages outside 1..6 and driver colours outside 0..3 would index past the
    // profile's flags: nothing plays or is set.
    const int32_t colour = gaAudioGameLink().driverColour();
    if (stage < 1 || stage > 6 || colour < 0 || colour > 3) return;
    // A stage more than one past the highest reached stage plays nothing.
    if (stage > gaAudioGameLink().highestReachedStage() + 1) return;
    stageNumber = stage;
    const std::string key = resolveKey(kPreStage);
    if (key.size() < 3) return;
    int32_t offset = 0;
    // key[2] is the colour letter substituted into "VO%NST#" and selects a block of six flags:
    // blue 0, green 6, red 12, otherwise 18. Stage 3 for red gives flag 14.
    switch (key[2]) {
        case 'B': offset = 0; break;
        case 'G': offset = 6; break;
        case 'R': offset = 12; break;
        default: offset = 18; break;
    }
    const int32_t flag = offset + stage - 1;
    // Nothing happens during the gap, and a pre-stage line already playing is not restarted; any
    // other speaking line is cut off.
    if (gapEnabled && gapLeft > 0.0f) return;
    if (currentSound) {
        if (currentSound->isPlaying() && current.id == kPreStage) return;
        gaAudioManager* audio = gaAudioManager::instance();
        if (audio && audio->hubLine) {
            audio->hubLine->stop();
            stopCurrentLine();
        }
    }
    gaSaveGame* save = gaSaveGame::instance();
    gaSaveGameChunkProgression* progression = save ? save->progression.get() : nullptr;
    if (!progression) return;
    // The first time for each colour and stage, the pre-stage line is requested and its flag
    // saved, whether or not it actually spoke. After that, once per colour, a completed driver
    // gets the all-challenges or team-last line.
    if (!progression->voiceLinePlayed[flag]) {
        triggerEvent(kPreStage);
        progression->voiceLinePlayed[flag] = 1;
        progression->dirty = 1;
    } else if (!progression->stageLinePlayed[colour] && gaAudioGameLink().isDriverComplete(colour)) {
        bool all = true;
        for (int32_t c = 0; c < 4; ++c) all = all && gaAudioGameLink().isDriverComplete(c);
        triggerEvent(all ? kAllChallenges : kTeamLastChallenge);
        progression->stageLinePlayed[colour] = 1;
        progression->dirty = 1;
    }
}

// ---- per frame ----

void gaVoEventManager::update() {
    const float seconds = gaAudioGameLink().gameStepTime();
    // Game time accumulates the scaled steps: a frame count times the current step
    // would jump whenever the step or the time scale changes.
    if (std::isfinite(seconds) && seconds > 0.0f) gameTime += seconds;
    if (!paPoints.empty()) hubAnnouncements(seconds);
    if (gaSubtitle* s = subtitles()) s->update(seconds);
    // Clamped at 0, so a long frame cannot leave the gap negative.
    if (gapEnabled && gapLeft > 0.0f) gapLeft = std::max(0.0f, gapLeft - seconds);
    if (!currentSound && pendingEvent == kNoEvent) return;
    if (currentSound) {
        // A paused line still counts as speaking. Once it ends, a gap of lineGap seconds starts
        // and the subtitle is cleared.
        if (currentSound->isPlaying() || currentSound->isPaused()) return;
        gapEnabled = true;
        gapLeft = lineGap;
        resetCurrent();
        if (gaSubtitle* s = subtitles()) s->clear();
        return;
    }
    if (gapEnabled && gapLeft > 0.0f) return;
    // With no line speaking and the gap over, the parked request goes through triggerEvent's first
    // branch, which leaves pendingEvent alone, so it is cleared here afterwards.
    resetCurrent();
    const int32_t id = pendingEvent;
    triggerEvent(id);
    pendingEvent = kNoEvent;
}

void gaVoEventManager::resetHubAnnouncements() {
    // The first announcement waits between 5 and 20 seconds.
    hubTimer = 5.0f + 15.0f * elRandom::nextUnit(gaAudioGameLink().randomWord());
    if (hubSound) hubSound->stop();
    hubSound.reset();
    hubPhase = 0;
}

void gaVoEventManager::playHubLine(const std::vector<elAudioName>& list) {
    hubSound.reset();
    if (list.empty()) return;
    const int32_t i = elRandom::nextIntRange(gaAudioGameLink().randomWord(), 0, static_cast<int32_t>(list.size()) - 1);
    if (elAudioManager* engine = elSingleton<elAudioManager>::instance())
        engine->playSound(hubSound, list[static_cast<size_t>(i)], 0, 1.0f, 0.0f, nullptr, gaAudioGroup::kAmbience,
                          nullptr);
}

void gaVoEventManager::hubAnnouncements(float seconds) {
    if (!hubSpeaking) return;
    gaAudioManager* audio = gaAudioManager::instance();
    // Phase 0 counts down and plays a random A line, 1 plays a B line when A ends, 2 plays a C
    // line, and 3 waits for C to end before drawing a new 5 to 20 second wait.
    switch (hubPhase) {
        case 0:
            // The countdown pauses while the hub line is paused.
            if (audio && audio->hubLinePaused) break;
            hubTimer -= seconds;
            // Speakers outside the hub have no lines: nothing to draw from.
            if (hubTimer < 0.0f && !hubLinesA.empty()) {
                playHubLine(hubLinesA);
                hubPhase = 1;
            }
            break;
        case 1:
            if (hubSound && !hubSound->isPlaying()) {
                playHubLine(hubLinesB);
                hubPhase = 2;
            }
            break;
        case 2:
            // A missing sound counts as not playing.
            if (!hubSound || !hubSound->isPlaying()) {
                playHubLine(hubLinesC);
                hubPhase = 3;
            }
            break;
        default:
            if (!hubSound || !hubSound->isPlaying()) {
                hubTimer = elRandom::nextRange(gaAudioGameLink().randomWord(), 5.0f, 20.0f);
                hubSound.reset();
                hubPhase = 0;
            }
            break;
    }
    if (!hubSound) return;
    const elVec3 camera = gaAudioGameLink().cameraPosition();
    float level = 0.0f;
    for (const elMatrix43& p : paPoints) {
        // Each point's radius is the length of its first matrix row and its position is the fourth
        // row. Volume falls linearly from 1 at the centre to 0 at the radius, e.g. r = 10 and d =
        // 4 give 0.6; the loudest point wins, and outside every point the level is 0.
        const float r = std::sqrt(p.row[0].lengthSquared());
        const elVec3& at = p.row[3];
        const float dx = camera.x - at.x, dy = camera.y - at.y, dz = camera.z - at.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < r && r > 0.0f) level = std::max(level, 1.0f - d / r);
    }
    // Every channel of the announcement gets the same level.
    for (float& v : hubSound->volume) v = level;
}
