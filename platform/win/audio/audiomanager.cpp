/*
 * Runs the platform audio manager as a single instance that owns the audio engine, the mastering
 * voice, the decode worker and a pool of decode buffers. Sounds register in one of two lists: the
 * main list, which only the main update walks, or the loading list, which the loading-screen
 * thread also walks under m_shared. Each frame, update renders offline time if needed, builds the
 * listener records, mutes on focus loss, advances group fades, updates every object and drops
 * finished fire-and-forget sounds. Voices are recycled through an idle pool matched by format.
 * initialise must succeed before sounds get voices, and shutdown detaches every object before the
 * engine goes.
 */
#include "platform/win/audio/audiomanager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/game.h"
#include "platform/win/core/system.h"
#include "platform/host/os/errortext.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/messagebox.h"
#include "platform/win/audio/audio.h"
#include "platform/win/audio/audiovoice.h"
#include "platform/win/audio/music.h"

namespace {
constexpr float kSpeedOfSound = 343.5f;
// A listener moving faster than this per second is taken as a jump and gets zero velocity; 10
// units in a 1/60 s frame is 600 per second, so it is zeroed.
constexpr float kMaxListenerSpeed = 150.0f;

// With no system object, the game counts as in the foreground, so sounds are never focus-muted.
bool inForeground() {
    wsSystem* system = wsSystem::instance();
    return !system || system->isForeground();
}

// The test also catches a NaN length, since !(len > 0) holds for NaN; a zero front row therefore
// becomes (0, 0, 1).
elVec3 normalisedOr(const elVec3& v, const elVec3& fallback) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len > 0.0f)) return fallback;
    return elVec3(v.x / len, v.y / len, v.z / len);
}
}  // namespace

// The constructor sets s_self itself, so the result of new is not kept here, and later calls
// return the same manager.
wsAudioManager* wsAudioManager::create() {
    if (!s_self) new wsAudioManager();
    return s_self;
}

// Registers itself as the elAudioManager singleton; every group starts at full volume with no fade
// pending.
wsAudioManager::wsAudioManager() : elSingleton<elAudioManager>(this) {
    s_self = this;
    for (uint32_t i = 0; i < kGroups; ++i) {
        groupVolume[i] = 1.0f;
        fadeStart[i] = 1.0f;
        fadeTarget[i] = 1.0f;
    }
    m_objects.reserve(1024);
    m_loading.reserve(8);
    // The inner and outer cone angles are 150 and 330 degrees, given in radians.
    m_cone.innerAngle = 5.0f * 3.14159265f / 6.0f;
    m_cone.outerAngle = 11.0f * 3.14159265f / 6.0f;
    m_cone.innerVolume = 1.0f;
    m_cone.outerVolume = 0.75f;
    m_cone.innerLowPass = 0.0f;
    m_cone.outerLowPass = 0.25f;
    m_cone.innerReverb = 0.708f;
    m_cone.outerReverb = 1.0f;
}

// shutdown runs first so objects give up their voices while the engine still exists; the held
// banks are released only afterwards.
wsAudioManager::~wsAudioManager() {
    shutdown();
    m_banks.clear();
    if (s_self == this) s_self = nullptr;
}

// The text stays in lastMessage after the box closes; the box title is the game's title, or empty
// with no game.
void wsAudioManager::showMessage(const std::string& text) {
    lastMessage = text;
    elGame* game = elGame::instance();
    host::showMessageBox(text.c_str(), game ? game->getTitle() : "", host::MessageBoxIcon::Error);
}

int32_t wsAudioManager::touchBatchRegistry() {
    // Only makes the registry exist; the result is always 0.
    wsAudioBatchRegistry::instance();
    return 0;
}

// Sets up the engine, the mastering voice, the device details, the positional state, the decode
// buffers, the worker and the capture file, in that order; any failure before the capture returns
// false with the engine gone.
bool wsAudioManager::initialise() {
    wsAudioBatchRegistry::instance().reserve(1024);

    // A capture file, or the fixed-step switch, makes the engine run offline: each
    // update renders its frame's time, so sounds play in the game's time, not the
    // device's.
    const char* capture = std::getenv("PELMAR_AUDIO_CAPTURE");
    m_mixFrames = host::fixedStep().on;
    // Offline mode has to be set in the host configuration before the engine is created, since
    // create reads it.
    if ((capture && *capture) || m_mixFrames) {
        host::AudioEngineConfig config = host::audioEngineConfig();
        config.offline = true;
        host::setAudioEngineConfig(config);
    }

    host::AudioResult r = host::AudioEngine::create(&m_engine);
    if (r != host::AudioResult::Ok) {
        m_engine = nullptr;
        showMessage(std::string("XAudio2Create() failed: ") + host::audioResultName(r));
        return false;
    }
    r = m_engine->createMasteringVoice(&m_master);
    // Tries the device's own format first, then stereo at 48000 Hz, then stereo at 44100 Hz.
    if (r != host::AudioResult::Ok) r = m_engine->createMasteringVoice(&m_master, 2, 48000);
    if (r != host::AudioResult::Ok) r = m_engine->createMasteringVoice(&m_master, 2, 44100);
    if (r != host::AudioResult::Ok) {
        delete m_engine;
        m_engine = nullptr;
        m_master = nullptr;
        showMessage(std::string("Audio disabled - createMasteringVoice() failed: ") + host::audioResultName(r));
        return false;
    }

    // The platform's published reverb defaults; only the wet/dry mix is changed later.
    reverbParams = host::ReverbParams();

    host::AudioDeviceDetails details;
    r = m_engine->getDeviceDetails(0, &details);
    if (r != host::AudioResult::Ok) {
        delete m_engine;
        m_engine = nullptr;
        m_master = nullptr;
        showMessage(std::string("GetDeviceDetails() failed: ") + host::audioResultName(r));
        return false;
    }
    uint32_t mask = details.channelMask;
    uint32_t channels = details.channels;
    // More than eight output channels are cut to eight, with a mask of 255, which keeps the eight
    // lowest channel bits.
    if (channels > 8) {
        channels = 8;
        mask = 255;
    }
    m_outputChannels = static_cast<uint16_t>(channels);
    host::initPositional(mask, kSpeedOfSound, &m_positional);

    // Each buffer holds kDecodeBufferBytes / 2 samples of 16 bits.
    for (uint32_t i = 0; i < kDecodeBufferCount; ++i) m_decodeBuffers.push_back(new int16_t[kDecodeBufferBytes / 2]);

    m_worker = std::make_unique<Worker>();
    // s_failWorkerStart forces this path; shutdown then releases the engine and the buffers made
    // above.
    if (s_failWorkerStart || !m_worker->start()) {
        m_worker.reset();
        showMessage(std::string("CreateEvent() failed: ") + host::systemErrorText(errno ? errno : 1));
        shutdown();
        return false;
    }

    if (capture && *capture) {
        // A capture that cannot be opened only shows a message; initialise still succeeds.
        if (!m_capture.open(capture, m_master->channels(), m_master->sampleRate()))
            showMessage(std::string("Cannot write the audio capture ") + capture);
    }
    return true;
}

void wsAudioManager::shutdown() {
    // Objects still held elsewhere give up their voices before the engine goes.
    {
        std::lock_guard<std::recursive_mutex> guard(m_shared);
        // The loading list is detached under the lock because the loading-screen thread updates
        // its objects.
        for (wsAudioObject* o : m_loading) o->detach();
        m_loading.clear();
    }
    for (wsAudioObject* o : m_objects) o->detach();
    m_objects.clear();
    // flush deletes the idle voices and releases unused batches while the engine still exists.
    flush();
    m_capture.close();
    if (m_master) {
        m_master->destroy();
        m_master = nullptr;
    }
    delete m_engine;
    m_engine = nullptr;
    // The worker stops before the decode buffers are freed below.
    if (m_worker) {
        m_worker->stop();
        m_worker.reset();
    }
    for (int16_t* b : m_decodeBuffers) delete[] b;
    m_decodeBuffers.clear();
}

// ---- sounds ----

void wsAudioManager::newSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t groupMask,
                              bool loading) {
    // The new sound goes straight into out's smart pointer; loading picks the list the sound
    // joins.
    wsAudio* sound = new wsAudio(*this, name, positional, groupMask, loading);
    out = sound;
}

void wsAudioManager::createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t mask) {
    newSound(out, name, positional, mask, false);
}

void wsAudioManager::createSound2(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t mask) {
    newSound(out, name, positional, mask, false);
}

void wsAudioManager::createMusic(elSSP<elMusic>& out, const elAudioName& name, bool streamed, int32_t manualVolume,
                                 uint32_t groupMask) {
    out = new wsMusic(*this, name, streamed, manualVolume, groupMask);
}

// Sets every volume slot to the same level; distances, when given, holds the minimum then the
// maximum distance. The manager keeps its own reference in m_fireAndForget until the sound stops
// playing, so the caller may drop out at once.
void wsAudioManager::playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume,
                               float pitch, const elVec3* position, uint32_t groupMask, const float* distances) {
    newSound(out, name, positional, groupMask, false);
    elAudio* sound = out.get();
    for (float& v : sound->volume) v = volume;
    sound->pitch = pitch;
    if (position) sound->position = *position;
    if (distances) {
        sound->minDistance = distances[0];
        sound->maxDistance = distances[1];
    }
    sound->play();
    m_fireAndForget.push_back(out);
}

void wsAudioManager::playLoadingSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume,
                                      float pitch, const elVec3* position, uint32_t groupMask) {
    // Not kept in m_fireAndForget, so out is the only reference made here.
    newSound(out, name, positional, groupMask, true);
    elAudio* sound = out.get();
    for (float& v : sound->volume) v = volume;
    sound->pitch = pitch;
    if (position) sound->position = *position;
    // Bound here, on the calling thread: names and batches are not for the
    // loading-screen thread, which only updates the sound afterwards.
    static_cast<wsAudio*>(sound)->prepare(true);
    sound->play();
}

// Only the loading list takes m_shared, since only it is also used by the loading-screen thread.
void wsAudioManager::registerObject(wsAudioObject* object, bool loading) {
    if (loading) {
        std::lock_guard<std::recursive_mutex> guard(m_shared);
        m_loading.push_back(object);
    } else {
        m_objects.push_back(object);
    }
}

// An object not in the list is ignored; only its first entry is removed.
void wsAudioManager::unregisterObject(wsAudioObject* object, bool loading) {
    if (loading) {
        std::lock_guard<std::recursive_mutex> guard(m_shared);
        auto it = std::find(m_loading.begin(), m_loading.end(), object);
        if (it != m_loading.end()) m_loading.erase(it);
    } else {
        auto it = std::find(m_objects.begin(), m_objects.end(), object);
        if (it != m_objects.end()) m_objects.erase(it);
    }
}

// ---- listeners ----

void wsAudioManager::setListenerCount(uint32_t count) { listenerCount = std::min(count, kMaxListeners); }

void wsAudioManager::setListener(uint32_t index, const elMatrix43& transform) {
    // Out-of-range indices are ignored; listenerCount is set separately and limits how many slots
    // are read.
    if (index >= kMaxListeners) return;
    listeners[index] = transform;
}

// Returns the squared distance, not the distance; with listenerCount at 0 it returns FLT_MAX and
// index 0.
float wsAudioManager::nearestListener(const elVec3& point, uint32_t* index) {
    float best = FLT_MAX;
    uint32_t bestIndex = 0;
    for (uint32_t i = 0; i < listenerCount; ++i) {
        const elVec3& p = listeners[i].row[3];
        float dx = point.x - p.x, dy = point.y - p.y, dz = point.z - p.z;
        float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    if (index) *index = bestIndex;
    return best;
}

// out must have room for count values, each a squared distance; with no listeners each value is
// FLT_MAX.
void wsAudioManager::nearestListeners(const elVec3* points, size_t count, float* out) {
    // The same sums as nearestListener, the listeners read once for all points.
    const uint32_t n = listenerCount;
    elVec3 at[kMaxListeners];
    for (uint32_t i = 0; i < n; ++i) at[i] = listeners[i].row[3];
    for (size_t k = 0; k < count; ++k) {
        const elVec3& point = points[k];
        float best = FLT_MAX;
        for (uint32_t i = 0; i < n; ++i) {
            float dx = point.x - at[i].x, dy = point.y - at[i].y, dz = point.z - at[i].z;
            float d = dx * dx + dy * dy + dz * dz;
            if (d < best) best = d;
        }
        out[k] = best;
    }
}

// Objects of kind 0 are wsAudio sounds; only they have a velocity to reset.
void wsAudioManager::resetVelocities() {
    for (wsAudioObject* o : m_objects)
        if (o->kind == 0) static_cast<wsAudio*>(o)->resetVelocity = true;
}

// ---- batches ----

elAudioName wsAudioManager::batchPathOf(const elAudioName& name) {
    // Everything before the last slash or backslash names the directory: "weapons/gun" gives
    // "audio/weapons/audio.wavebatch", and a name with no separator gives "audio/audio.wavebatch".
    std::string text = name.c_str();
    size_t slash = text.find_last_of("/\\");
    if (slash == std::string::npos) return elAudioName("audio/audio.wavebatch");
    return elAudioName(("audio/" + text.substr(0, slash) + "/audio.wavebatch").c_str());
}

elAudioName wsAudioManager::entryNameOf(const elAudioName& name) {
    // Keeps only the part after the last separator: "weapons/gun" gives "gun".
    std::string text = name.c_str();
    size_t slash = text.find_last_of("/\\");
    if (slash == std::string::npos) return name;
    return elAudioName(text.substr(slash + 1).c_str());
}

void wsAudioManager::prepareAll() {
    // Walks a copy so objects that register or unregister during prepare do not disturb the loop.
    std::vector<wsAudioObject*> objects = m_objects;
    for (wsAudioObject* o : objects) o->prepare(false);
}

void wsAudioManager::preloadSound(const elAudioName& name) {
    // Acquires the directory's batch synchronously and looks up the entry once the batch is
    // loaded.
    wsAudioBatchHandle batch = wsAudioBatchRegistry::instance().acquire(batchPathOf(name), false);
    if (batch.isLoaded()) findResource(batch.get(), entryNameOf(name));
}

void wsAudioManager::loadBank(const char* directory) {
    std::string path = std::string("audio/") + (directory ? directory : "") + "/audio.wavebatch";
    wsAudioBatchHandle batch = wsAudioBatchRegistry::instance().acquire(elAudioName(path.c_str()), false);
    // The handle kept in m_banks holds the batch until the destructor clears the list.
    if (batch) m_banks.push_back(batch);
}

void wsAudioManager::flush() {
    // Fire-and-forget sounds go first so their batch references are dropped before the unused
    // batches are released below.
    m_fireAndForget.clear();
    {
        std::lock_guard<std::recursive_mutex> guard(m_shared);
        for (wsAudioVoice* v : m_idle) delete v;
        m_idle.clear();
    }
    if (wsAudioBatchRegistry::exists()) wsAudioBatchRegistry::instance().releaseUnused();
}

void wsAudioManager::unloadBank(const elAudioName& name) {
    // Finished fire-and-forget sounds are dropped first so they no longer hold the batch; the
    // batch goes only if nothing else still uses it.
    auto finished = [](const elSSP<elAudio>& s) { return !s->isPlaying(); };
    m_fireAndForget.erase(std::remove_if(m_fireAndForget.begin(), m_fireAndForget.end(), finished),
                          m_fireAndForget.end());
    if (!wsAudioBatchRegistry::exists()) return;
    wsAudioBatchRegistry& registry = wsAudioBatchRegistry::instance();
    if (wsAudioBatchRegistry::entry* e = registry.find(batchPathOf(name))) registry.dropIfUnused(*e);
}

// ---- groups ----

void wsAudioManager::setGroupVolume(uint32_t group, float volume) {
    // Groups at or above kGroups are ignored.
    if (group < kGroups) groupVolume[group] = volume;
}

void wsAudioManager::setGroupVolumes(uint32_t mask, float volume) {
    for (uint32_t i = 0; i < kGroups; ++i)
        if (mask & (1u << i)) groupVolume[i] = volume;
}

// An out-of-range group reads as full volume.
float wsAudioManager::getGroupVolume(uint32_t group) { return group < kGroups ? groupVolume[group] : 1.0f; }

template <class F>
void wsAudioManager::forSelected(uint32_t mask, F f) {
    std::vector<wsAudioObject*> objects = m_objects;
    for (wsAudioObject* o : objects)
        if (mask == 0 || (o->getGroupMask() & mask)) f(o);
}

void wsAudioManager::setGroupPitch(uint32_t mask, float pitch) {
    forSelected(mask, [pitch](wsAudioObject* o) {
        if (o->kind == 0) static_cast<wsAudio*>(o)->groupPitch = pitch;
    });
}

// A positive duration starts a linear fade from the current volume: from 1.0 to 0.0 over 2 s,
// after 0.5 s the volume is 0.75. Zero or negative seconds sets the level at once and cancels any
// fade.
void wsAudioManager::fadeGroups(uint32_t mask, float level, float seconds) {
    for (uint32_t i = 0; i < kGroups; ++i) {
        if (mask != 0 && !(mask & (1u << i))) continue;
        if (seconds > 0.0f) {
            fadeStart[i] = groupVolume[i];
            fadeTarget[i] = level;
            fadeDuration[i] = seconds;
            fadeElapsed[i] = 0.0f;
        } else {
            groupVolume[i] = level;
            fadeDuration[i] = 0.0f;
            fadeElapsed[i] = 0.0f;
        }
    }
}

void wsAudioManager::resumeGroups(uint32_t mask) {
    forSelected(mask, [](wsAudioObject* o) { o->play(); });
}
void wsAudioManager::pauseGroups(uint32_t mask) {
    forSelected(mask, [](wsAudioObject* o) { o->pause(); });
}
void wsAudioManager::stopGroups(uint32_t mask) {
    forSelected(mask, [](wsAudioObject* o) { o->stop(); });
}

void wsAudioManager::setReverb(bool on, float amount, uint32_t groupMask, float) {
    reverbOn = on;
    // amount 0.3 gives a mix of 30; turning reverb off gives 0; a non-finite mix leaves the last
    // value, and any other value is kept within 0 to 100.
    float mix = on ? amount * 100.0f : 0.0f;
    if (std::isfinite(mix)) reverbParams.wetDryMix = std::clamp(mix, 0.0f, 100.0f);
    reverbMask = groupMask;
}

void wsAudioManager::setLowPass(int32_t mode, uint32_t groupMask, float) {
    // Only mode 1 turns the low-pass on; any other mode turns it off.
    lowPassOn = mode == 1;
    lowPassMask = groupMask;
}

// ---- voices and decoding ----

wsAudioVoice* wsAudioManager::acquireVoice(const host::WaveFormat& format) {
    if (!m_engine) return nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_shared);
        // Reuses the first idle voice with an equal format, reset before use; otherwise a new
        // voice is made.
        for (size_t i = 0; i < m_idle.size(); ++i)
            if (m_idle[i]->format == format) {
                wsAudioVoice* v = m_idle[i];
                m_idle.erase(m_idle.begin() + static_cast<long>(i));
                v->reset();
                return v;
            }
    }
    return wsAudioVoice::create(*this, format);
}

void wsAudioManager::releaseVoice(wsAudioVoice* voice) {
    if (!voice) return;
    // Its buffers point into batches that a flush may free: they go with the stop.
    voice->source->stop(false);
    voice->flushBuffers();
    voice->playing = false;
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    // The stopped voice joins the idle pool for acquireVoice to reuse.
    m_idle.push_back(voice);
}

uint32_t wsAudioManager::idleVoiceCount() {
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    return static_cast<uint32_t>(m_idle.size());
}

int16_t* wsAudioManager::takeDecodeBuffer() {
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    // Buffers are taken from the back of the pool; null means every buffer is in use.
    if (m_decodeBuffers.empty()) return nullptr;
    int16_t* b = m_decodeBuffers.back();
    m_decodeBuffers.pop_back();
    return b;
}

void wsAudioManager::returnDecodeBuffer(int16_t* buffer) {
    if (!buffer) return;
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    m_decodeBuffers.push_back(buffer);
}

uint32_t wsAudioManager::freeDecodeBuffers() {
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    return static_cast<uint32_t>(m_decodeBuffers.size());
}

uint32_t wsAudioManager::submitDecodeJob(const WorkItem& job, bool wake) {
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    // 0 means no job was posted; cancelJob ignores id 0 for that reason.
    if (!m_worker) return 0;
    return m_worker->post(job, wake);
}

// Without a worker a job never counts as done.
bool wsAudioManager::isJobDone(uint32_t id) { return m_worker && m_worker->isJobDone(id); }

void wsAudioManager::cancelJob(uint32_t id) {
    if (m_worker && id != 0) m_worker->cancelJob(id);
}

// Cancellation is checked before each block, so a cancelled job stops at a block boundary; each
// block advances the source by blockAlign bytes and the output by blockSamples samples.
void wsAudioManager::adpcmDecodeProc(const WorkItem& job, wsWorkerThreadResponse&) {
    const uint8_t* source = job.source;
    int16_t* out = job.output;
    for (uint32_t b = 0; b < job.blockCount; ++b) {
        if (__atomic_load_n(&job.cancelled, __ATOMIC_SEQ_CST)) return;
        decodeBlock(job.params, source, out);
        source += job.params.blockAlign;
        out += job.params.blockSamples;
    }
}

// ---- per frame ----

void wsAudioManager::checkFocus(std::vector<wsAudioObject*>& objects, bool withFireAndForget, bool& inBackground) {
    // focusMuted makes the pause and resume calls happen once per change of focus, not every
    // frame.
    inBackground = !inForeground();
    if (inBackground) {
        if (!focusMuted) {
            focusMuted = true;
            for (wsAudioObject* o : objects) o->setFocusPaused(true);
            if (withFireAndForget)
                for (const elSSP<elAudio>& s : m_fireAndForget) static_cast<wsAudio*>(s.get())->setFocusPaused(true);
        }
        return;
    }
    if (focusMuted) {
        focusMuted = false;
        for (wsAudioObject* o : objects) o->setFocusPaused(false);
        if (withFireAndForget)
            for (const elSSP<elAudio>& s : m_fireAndForget) static_cast<wsAudio*>(s.get())->setFocusPaused(false);
    }
}

void wsAudioManager::renderOffline(double seconds) {
    // Runs only when the engine renders offline and either fixed-step mixing or a capture is on.
    if (!m_engine || !m_master || !m_engine->offline() || !(m_mixFrames || m_capture.isOpen())) return;
    // The lock is taken because both update and updateLoadingSounds call this.
    std::lock_guard<std::mutex> guard(m_offlineLock);
    // Fractions of a frame carry over: 1/144 s at 48000 Hz is 333.33 frames, so 333 are rendered
    // and 0.33 waits for the next call.
    m_captureFrames += seconds * m_master->sampleRate();
    const uint32_t frames = static_cast<uint32_t>(m_captureFrames);
    m_captureFrames -= frames;
    m_offlineMix.resize(static_cast<size_t>(frames) * m_master->channels());
    if (frames > 0 && m_engine->render(m_offlineMix.data(), frames) == host::AudioResult::Ok && m_capture.isOpen())
        m_capture.write(m_offlineMix.data(), frames);
}

void wsAudioManager::update(int32_t steps, float frameSeconds) {
    // Offline time covers every step, at least one, but dt caps at four: six steps of 1/60 s
    // render 0.1 s while objects see 4/60 s.
    renderOffline(static_cast<double>(frameSeconds) * std::max(steps, 1));

    float dt = frameSeconds * static_cast<float>(std::min(steps, 4));
    bool validDt = dt > 0.0f && std::isfinite(dt);

    // Listeners: with none set, slot 0 stands as the only one.
    uint32_t count = std::max<uint32_t>(listenerCount, 1);
    for (uint32_t i = 0; i < count; ++i) {
        const elMatrix43& m = listeners[i];
        elVec3 front = normalisedOr(m.row[2], elVec3(0, 0, 1));
        // Removes the front component from the up row so that top stays at right angles to front.
        float along = elVec3::dot(m.row[1], front);
        elVec3 top = normalisedOr(
            elVec3(m.row[1].x - front.x * along, m.row[1].y - front.y * along, m.row[1].z - front.z * along),
            elVec3(0, 1, 0));
        const elVec3& pos = m.row[3];
        elVec3 velocity;
        if (validDt) {
            velocity = elVec3((pos.x - previousPositions[i].x) / dt, (pos.y - previousPositions[i].y) / dt,
                              (pos.z - previousPositions[i].z) / dt);
            // A NaN velocity also fails the test and becomes zero.
            if (!(velocity.lengthSquared() <= kMaxListenerSpeed * kMaxListenerSpeed)) velocity = elVec3();
        }
        host::SoundListener& rec = m_listenerRecords[i];
        // Every vector in the record is mirrored on x.
        rec.front = {-front.x, front.y, front.z};
        rec.top = {-top.x, top.y, top.z};
        rec.position = {-pos.x, pos.y, pos.z};
        rec.velocity = {-velocity.x, velocity.y, velocity.z};
        rec.cone = &m_cone;
        // The previous position is stored even when dt is invalid, so the next valid frame
        // measures only its own movement.
        previousPositions[i] = pos;
    }

    bool background = false;
    checkFocus(m_objects, true, background);
    // While in the background, fades, object updates and the fire-and-forget pruning all wait.
    if (background) return;

    if (validDt) {
        for (uint32_t i = 0; i < kGroups; ++i) {
            if (fadeDuration[i] <= 0.0f) continue;
            fadeElapsed[i] += dt;
            if (fadeElapsed[i] >= fadeDuration[i]) {
                groupVolume[i] = fadeTarget[i];
                fadeDuration[i] = 0.0f;
                fadeElapsed[i] = 0.0f;
            } else {
                groupVolume[i] = fadeStart[i] + (fadeTarget[i] - fadeStart[i]) * fadeElapsed[i] / fadeDuration[i];
            }
        }
    }

    // A copy is walked so updates may register or unregister objects.
    std::vector<wsAudioObject*> objects = m_objects;
    for (wsAudioObject* o : objects) o->update(dt);

    auto finished = [](const elSSP<elAudio>& s) { return !s->isPlaying(); };
    m_fireAndForget.erase(std::remove_if(m_fireAndForget.begin(), m_fireAndForget.end(), finished),
                          m_fireAndForget.end());
}

void wsAudioManager::updateLoadingSounds(float frameSeconds) {
    // m_shared is held for the whole pass, so the main thread cannot change the loading list
    // meanwhile; objects get the frame time unscaled.
    std::lock_guard<std::recursive_mutex> guard(m_shared);
    bool background = false;
    checkFocus(m_loading, false, background);
    if (background) return;
    std::vector<wsAudioObject*> objects = m_loading;
    for (wsAudioObject* o : objects) o->update(frameSeconds);
    // Offline, the loading screen's frames play the loading sounds on.
    if (frameSeconds > 0.0f && std::isfinite(frameSeconds)) renderOffline(frameSeconds);
}
