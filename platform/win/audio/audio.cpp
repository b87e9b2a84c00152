/*
 * Drives one sound object through its life with the audio manager. The constructor registers it,
 * prepare resolves its batch entry, checks the format and takes a voice, and play, pause and stop
 * only record a requested state. update, run each tick, turns that request into the applied state:
 * it starts, pauses or stops the voice, submits the PCM entry or the ADPCM decode stream, and
 * while playing sets gain, pitch, 3D placement, reverb and low-pass. detach drops the object's own
 * resources, after which the destructor does nothing.
 */
#include "platform/win/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/audiovoice.h"

namespace {
constexpr float kVoiceGain = 0.45f;
constexpr float kMaxEmitterSpeed = 150.0f;
}  // namespace

wsAudio::wsAudio(wsAudioManager& manager, const elAudioName& soundName, int32_t isPositional, uint32_t mask,
                 bool loading)
    : m_manager(manager) {
    name = soundName;
    positional = isPositional;
    groupMask = mask;
    kind = 0;
    inLoadingList = loading;
    m_manager.registerObject(this, loading);
}

wsAudio::~wsAudio() {
    // After detach the object has cut itself off from the manager, so neither unregistering nor
    // releasing a voice happens here.
    if (detached) return;
    m_manager.unregisterObject(this, inLoadingList);
    if (voice) {
        m_manager.releaseVoice(voice);
        voice = nullptr;
    }
    cancelJobs();
    returnDecodeBuffer();
}

void wsAudio::detach() {
    if (detached) return;
    cancelJobs();
    returnDecodeBuffer();
    delete voice;
    voice = nullptr;
    resource.reset();
    batch.reset();
    failed = true;
    detached = true;
}

void wsAudio::play() {
    // Stop then play before the next update leaves applied at playing, so update would just carry
    // on; the flag makes it stop and start afresh. Example: stop at updateCounter 7 stores 7, and
    // a play before the next increment sees 7 == 7.
    if (requested == kStopped && static_cast<int64_t>(updateCounter) == stopCounter) restartRequest = true;
    requested = kPlaying;
}

void wsAudio::pause() { requested = kPaused; }

void wsAudio::stop() {
    requested = kStopped;
    stopCounter = updateCounter;
}

bool wsAudio::prepare(bool startDecoding) {
    if (detached) return false;
    // Already resolved: only a missing decode buffer for ADPCM is retried, when decoding is asked
    // for and a voice exists.
    if (resource && !failed) {
        if (adpcm && !stream.buffer && startDecoding && voice && takeDecodeBuffer()) startDecode(false);
        return true;
    }
    // failed is sticky: a refused or missing entry is never looked up again.
    if (failed) return false;
    if (!name.isValid()) {
        failed = true;
        return false;
    }
    batch = wsAudioBatchRegistry::instance().acquire(wsAudioManager::batchPathOf(name), false);
    if (!batch.isLoaded()) {
        failed = true;
        return false;
    }
    resource = findResource(batch.get(), wsAudioManager::entryNameOf(name));
    if (!resource) {
        failed = true;
        return false;
    }
    const host::WaveFormat& format = resource->format;
    if (format.isAdpcm()) {
        // Refused here: what the decoder or the mixer cannot take stays silent.
        if (!adpcmParamsFor(format, resource->dataSize, resource->totalSamples, &stream.params) ||
            resource->totalSamples == 0) {
            failed = true;
            return false;
        }
        adpcm = true;
        host::WaveFormat pcm = adpcmPcmFormat(format);
        if (startDecoding) takeDecodeBuffer();
        // The voice is made for the 16-bit PCM form the decoder produces, not for the ADPCM
        // format.
        voice = m_manager.acquireVoice(pcm);
        if (voice && stream.buffer) startDecode(false);
    } else {
        // PCM needs at least one whole frame of data, some channel and 8- or 16-bit values.
        if (resource->dataSize < format.blockAlign || format.channels == 0 ||
            (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
            failed = true;
            return false;
        }
        voice = m_manager.acquireVoice(format);
    }
    // Without a voice nothing can play, so any decode work and buffer taken above are given back.
    if (!voice) {
        failed = true;
        cancelJobs();
        returnDecodeBuffer();
        return false;
    }
    return true;
}

void wsAudio::setFocusPaused(bool paused) {
    if (!voice) return;
    if (paused) {
        voice->source->stop(false);
        voice->playing = false;
    } else if (requested == kPlaying) {
        voice->source->start();
        voice->playing = true;
    }
}

void wsAudio::update(float dt) {
    advanceFade(dt);
    if (failed) return;
    ++updateCounter;

    if (restartRequest) {
        restartRequest = false;
        if (voice) {
            voice->source->stop(false);
            voice->playing = false;
        }
        applied = kStopped;
        // Setting applied to stopped sends the request through the start path below as a fresh
        // start rather than a resume.
        stream.mustDecode = true;
    }

    if (requested == kPlaying && applied == kPlaying) {
        // The voice has run out while meant to play: a looped sound is started again in this same
        // update, and any other one ends as stopped.
        if (!voice || !voice->playing) {
            if (looped) {
                applied = kStopped;
                stream.mustDecode = true;
            } else {
                requested = kStopped;
                applied = kStopped;
                stream.mustDecode = true;
            }
        } else if (adpcm) {
            service();
        }
    }

    if (requested == kPlaying && applied != kPlaying) {
        // Coming from pause, nothing is submitted again and the voice only starts; coming from
        // stopped, decoding and submission begin anew.
        bool resume = applied == kPaused;
        prepare(true);
        if (!failed && adpcm) {
            if (!stream.buffer) {
                // No free decode buffer (all 32 in use): silent this time, kept so that a
                // later request may start it once a buffer comes back.
                requested = kStopped;
            } else if (!resume) {
                startDecode(true);
            }
        }
        if (!failed && requested == kPlaying && voice) {
            if (!resume) {
                if (adpcm)
                    submitInitial();
                else
                    submitPcm();
            }
            voice->playing = true;
            voice->source->start();
        }
    }
    if (failed) return;

    if (requested == kStopped && applied != kStopped) {
        if (voice) {
            voice->source->stop(true);
            voice->playing = false;
        }
        stream.mustDecode = true;
    }
    if (requested == kPaused && applied != kPaused && voice) {
        voice->source->stop(false);
        voice->playing = false;
    }
    applied = requested;

    if (applied == kPlaying && voice) {
        applyVolumeAndPosition(dt);
        // A mask of 0 in the manager applies reverb (and low-pass below) to every group; otherwise
        // the object's groupMask must share a bit with it.
        bool reverbWanted = m_manager.reverbOn && m_manager.reverbEnabled &&
                            (m_manager.reverbMask == 0 || (groupMask & m_manager.reverbMask));
        voice->attachReverb(reverbWanted, m_manager.reverbParams);
        voice->setLowPass(m_manager.lowPassOn && (m_manager.lowPassMask == 0 || (groupMask & m_manager.lowPassMask)));
    }
    // The decode buffer is given back only once stopped and with every decode job finished.
    if (applied == kStopped && stream.buffer && jobsFinished()) returnDecodeBuffer();
    // resetVelocity holds for one update, so place3d skips the velocity of a jump at most once.
    resetVelocity = false;
}

void wsAudio::submitPcm() {
    const wsAudioResource& r = *resource;
    voice->flushBuffers();
    // Each buffer's context holds the voice's generation in its top four bits and the buffer's
    // index (0 intro or whole entry, 1 loop) in the low bits.
    uint32_t gen = voice->generation.load();
    host::AudioBuffer b;
    b.audioData = r.data;
    b.flags = host::kBufferEndOfStream;
    b.context = (gen << 28) | 0;
    uint32_t frameBytes = r.format.blockAlign;
    uint32_t wholeBytes = r.dataSize - r.dataSize % frameBytes;
    if (!looped) {
        b.audioBytes = wholeBytes;
        voice->source->submitBuffer(b);
        return;
    }
    uint32_t bytesPerValue = r.format.bitsPerSample / 8;
    // A marker index below 0 or past the table is absent; offsets are held to the data
    // and to whole frames.
    auto offsetOf = [&](int32_t index, uint32_t absent) {
        if (index < 0 || static_cast<uint32_t>(index) >= r.markerCount) return absent;
        // Markers count values, not bytes or frames. Example: marker 1001 of 16-bit stereo is 2002
        // bytes, rounded down to 2000, a whole 4-byte frame.
        uint64_t bytes = static_cast<uint64_t>(r.markers[index]) * bytesPerValue;
        bytes = std::min<uint64_t>(bytes, wholeBytes);
        return static_cast<uint32_t>(bytes - bytes % frameBytes);
    };
    uint32_t start = offsetOf(startMarker, 0);
    uint32_t end = endMarker == -1 ? wholeBytes : offsetOf(endMarker, wholeBytes);
    uint32_t loopStart = offsetOf(loopStartMarker, 0);
    if (start >= end) {
        // A start at or past the end plays the whole entry.
        start = 0;
        end = wholeBytes;
    }
    if (loopStart >= end) loopStart = start;
    // The same marker index for start and loop start makes one buffer from start to end loop
    // forever. Example: 8000 bytes of 4-byte frames loop 2000 frames.
    if (startMarker == loopStartMarker) {
        b.audioData = r.data + start;
        b.audioBytes = end - start;
        b.loopBegin = 0;
        b.loopLength = b.audioBytes / frameBytes;
        b.loopCount = host::kLoopInfinite;
        voice->source->submitBuffer(b);
        return;
    }
    // The intro plays from start to end once, then the loop buffer repeats loopStart to end.
    host::AudioBuffer intro;
    intro.audioData = r.data + start;
    intro.audioBytes = end - start;
    intro.context = (gen << 28) | 0;
    voice->source->submitBuffer(intro);
    // The loop section repeats for good; otherwise the voice would run dry after one
    // pass and the intro would come again.
    b.audioData = r.data + loopStart;
    b.audioBytes = end - loopStart;
    b.context = (gen << 28) | 1;
    b.loopBegin = 0;
    b.loopLength = b.audioBytes / frameBytes;
    b.loopCount = host::kLoopInfinite;
    voice->source->submitBuffer(b);
}

void wsAudio::applyVolumeAndPosition(float dt) {
    float groupGain = 1.0f;
    // Every group the object belongs to multiplies in its volume; with groups 0 and 2 at 0.5 and
    // 0.8 the factor is 0.4.
    for (uint32_t i = 0; i < wsAudioManager::kGroups; ++i)
        if (groupMask & (1u << i)) groupGain *= m_manager.getGroupVolume(i);
    float objectGain = m_manager.muted ? 0.0f : objectVolume;
    float gain = volume[0] * groupGain * fadeGain * objectGain;
    // Pitch is in octaves: the frequency ratio is 2^exponent, so 1 doubles and -1 halves the rate.
    float exponent = pitch + groupPitch;
    if (!positional) {
        voice->source->setVolume(gain * kVoiceGain);
        if (exponent != voice->lastPitch) {
            voice->source->setFrequencyRatio(std::exp2(exponent));
            voice->lastPitch = exponent;
        }
        return;
    }
    elVec3 at = followListener ? m_manager.listenerTransform(0).row[3] : position;
    place3d(gain, exponent, at, dt);
}

void wsAudio::place3d(float gain, float exponent, const elVec3& p, float dt) {
    voice->source->setVolume(gain * kVoiceGain);
    elVec3 velocity;
    if (!resetVelocity && dt > 0.0f) {
        velocity = elVec3((p.x - voice->lastPosition.x) / dt, (p.y - voice->lastPosition.y) / dt,
                          (p.z - voice->lastPosition.z) / dt);
        // The negated test also drops a NaN velocity. Moving 3 units in 0.01 s is 300 per second,
        // over 150, so elVec3() is used instead.
        if (!(velocity.lengthSquared() <= kMaxEmitterSpeed * kMaxEmitterSpeed)) velocity = elVec3();
    }
    host::SoundEmitter& e = voice->emitter;
    // The x component is negated here and in the emitter position, flipping the x axis for the
    // positional calculation.
    e.velocity = {-velocity.x, velocity.y, velocity.z};
    e.dopplerScaler = dopplerScale;
    voice->lastPosition = p;

    auto placeFor = [&](uint32_t listener) {
        const elVec3& l = m_manager.listenerTransform(listener).row[3];
        elVec3 diff(p.x - l.x, p.y - l.y, p.z - l.z);
        float d = std::sqrt(diff.lengthSquared());
        // The emitter sits along the listener-to-sound direction at its distance beyond
        // minDistance, at least 0.1. Example: a listener at the origin, a sound at (0,0,10) and
        // minDistance 4 give (0,0,6). A sound on the listener has no direction and lands on it.
        float m = std::max(d - minDistance, 0.1f);
        elVec3 dir = d > 0.0f ? elVec3(diff.x / d, diff.y / d, diff.z / d) : diff;
        e.position = {-(l.x + m * dir.x), l.y + m * dir.y, l.z + m * dir.z};
        e.innerRadius = 0.1f;
        e.curveDistanceScaler = (maxDistance - minDistance) * m_manager.distanceScale;
    };
    const uint32_t flags =
        host::kCalculateMatrix | host::kCalculateLowPassDirect | host::kCalculateReverb | host::kCalculateDoppler;
    uint32_t outputs = m_manager.outputChannels();
    host::SoundDspSettings& dsp = voice->dsp;
    dsp.sourceChannels = 1;
    dsp.destinationChannels = outputs;
    uint32_t count = m_manager.getListenerCount();
    if (count <= 1) {
        // With no listener set, slot 0 stands as the only one.
        placeFor(0);
        host::calculatePositional(m_manager.positional(), m_manager.listenerRecord(0), e, flags, dsp);
    } else {
        // With several listeners each one is computed on its own into a local matrix and the
        // results are averaged: dopplers of 1.1 and 0.9 give 1.0.
        float sum[64] = {};
        float scalars[8] = {};
        host::SoundDspSettings one;
        float matrix[64];
        one.matrix = matrix;
        one.sourceChannels = 1;
        one.destinationChannels = outputs;
        for (uint32_t i = 0; i < count; ++i) {
            placeFor(i);
            host::calculatePositional(m_manager.positional(), m_manager.listenerRecord(i), e, flags, one);
            for (uint32_t k = 0; k < outputs; ++k) sum[k] += matrix[k];
            float values[8] = {one.lowPassDirect,  one.lowPassReverb, one.reverbLevel,
                               one.doppler,        one.angle,         one.distance,
                               one.emitterVelocityComponent, one.listenerVelocityComponent};
            for (int k = 0; k < 8; ++k) scalars[k] += values[k];
        }
        float inv = 1.0f / static_cast<float>(count);
        for (uint32_t k = 0; k < outputs; ++k) voice->matrix[k] = sum[k] * inv;
        dsp.lowPassDirect = scalars[0] * inv;
        dsp.lowPassReverb = scalars[1] * inv;
        dsp.reverbLevel = scalars[2] * inv;
        dsp.doppler = scalars[3] * inv;
        dsp.angle = scalars[4] * inv;
        dsp.distance = scalars[5] * inv;
        dsp.emitterVelocityComponent = scalars[6] * inv;
        dsp.listenerVelocityComponent = scalars[7] * inv;
    }
    voice->source->setOutputMatrix(1, outputs, voice->matrix);
    // voice->matrix is sent in both branches; the frequency ratio combines the Doppler factor with
    // the pitch, so Doppler 1.0 and exponent 1 give 2.0.
    voice->source->setFrequencyRatio(dsp.doppler * std::exp2(exponent));
}
