/*
 * Creates and configures the mixer source voices the manager hands out. Each voice gets its own
 * reverb effect, a default output matrix and a positional emitter that shares three distance
 * curves, and it receives its own buffer callbacks. Buffer contexts carry a 4-bit generation, so
 * after flushBuffers any callback from a dropped buffer is ignored. The callbacks run on the mixer
 * thread and touch only the atomic fields.
 */
#include "platform/win/audio/audiovoice.h"

#include <cmath>
#include <string>

#include "platform/win/audio/audiomanager.h"

namespace {
// Each curve is a list of distance/value pairs: volume falls linearly from 1 to 0, LFE reaches 0
// by 0.25, and reverb rises from 0.5 to 1 at 0.75 and then drops to 0.
const host::CurvePoint kVolumePoints[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
const host::CurvePoint kLfePoints[] = {{0.0f, 1.0f}, {0.25f, 0.0f}, {1.0f, 0.0f}};
const host::CurvePoint kReverbPoints[] = {{0.0f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.0f}};
const host::DistanceCurve kVolumeCurve{kVolumePoints, 2};
const host::DistanceCurve kLfeCurve{kLfePoints, 3};
const host::DistanceCurve kReverbCurve{kReverbPoints, 3};
}  // namespace

wsAudioVoice* wsAudioVoice::create(wsAudioManager& manager, const host::WaveFormat& format) {
    host::AudioEngine* engine = manager.engine();
    if (!engine) return nullptr;
    wsAudioVoice* voice = new wsAudioVoice();
    // The voice object itself is registered as the callback, so onBufferEnd and onStreamEnd arrive
    // here; on failure nothing is kept.
    if (engine->createSourceVoice(&voice->source, format, 11.0f, voice) != host::AudioResult::Ok) {
        delete voice;
        return nullptr;
    }
    voice->format = format;
    host::AudioResult r = engine->createReverb(&voice->reverb);
    if (r != host::AudioResult::Ok) {
        // The source voice made above is released by the destructor when the voice is deleted.
        manager.showMessage(std::string("XAudio2CreateReverb() failed: ") + host::audioResultName(r));
        delete voice;
        return nullptr;
    }
    voice->outputChannels = manager.outputChannels();
    voice->dsp.matrix = voice->matrix;
    voice->dsp.sourceChannels = format.channels;
    voice->dsp.destinationChannels = voice->outputChannels;
    host::SoundEmitter& e = voice->emitter;
    e.front = {0, 0, 1};
    e.top = {0, 1, 0};
    e.innerRadius = 2.0f;
    e.innerRadiusAngle = 3.14159265f / 4;
    e.channelCount = 1;
    e.channelRadius = 1.0f;
    e.volumeCurve = &kVolumeCurve;
    e.lfeCurve = &kLfeCurve;
    e.reverbCurve = &kReverbCurve;
    e.curveDistanceScaler = manager.distanceScale;
    e.dopplerScaler = 0.0f;
    // For example, a stereo source into 6 outputs gives 12 coefficients; reset sends the matrix
    // only when this is non-zero.
    voice->matrixSize = format.channels * voice->outputChannels;
    voice->reset();
    voice->source->setVolume(0.45f);
    return voice;
}

wsAudioVoice::~wsAudioVoice() {
    if (source) source->destroy();
    delete reverb;
}

// The matrix has one row per output and one column per source (index d * src + s). Mono into 6
// outputs gets a fixed table, stereo sends left to output 0 and right to output 1, and any other
// layout sends every source channel to the first two outputs.
void wsAudioVoice::reset() {
    uint32_t src = format.channels;
    uint32_t out = outputChannels;
    std::fill(std::begin(matrix), std::end(matrix), 0.0f);
    if (src == 1 && out == 6) {
        const float mono6[6] = {1.0f, 1.0f, 0.2f, 0.0f, 0.1f, 0.1f};
        std::copy(mono6, mono6 + 6, matrix);
    } else if (src == 2) {
        if (out >= 1) matrix[0] = 1.0f;                 // left to output 0
        if (out >= 2) matrix[1 * src + 1] = 1.0f;       // right to output 1
    } else {
        for (uint32_t d = 0; d < out && d < 2; ++d)
            for (uint32_t s = 0; s < src; ++s) matrix[d * src + s] = 1.0f;
    }
    if (matrixSize > 0 && source) source->setOutputMatrix(src, out, matrix);
    if (source) source->setFrequencyRatio(1.0f);
    lastPosition = elVec3();
    lastPitch = -1.0f;
}

void wsAudioVoice::attachReverb(bool wanted, const host::ReverbParams& params) {
    // Voices with more than two channels never take reverb. A call that matches the current state
    // does nothing, so callers can repeat it every step, and parameters are sent only when the
    // effect is attached.
    if (format.channels > 2 || wanted == reverbAttached || !source) return;
    if (wanted) {
        source->setEffect(reverb);
        source->setEffectParameters(params);
    } else {
        source->setEffect(nullptr);
    }
    reverbAttached = wanted;
}

void wsAudioVoice::setLowPass(bool wanted) {
    if (wanted == lowPassOn || !source) return;
    host::FilterParams p;
    if (wanted) {
        float rate = static_cast<float>(format.samplesPerSec);
        // For example, at 48000 Hz this gives 2 * sin(pi * 640 / 48000), about 0.084; rates at or
        // below 640 * 6 = 3840 use 1. Turning the filter off sends default FilterParams.
        p.frequency = 640.0f * 6.0f < rate ? 2.0f * std::sin(3.14159265f * 640.0f / rate) : 1.0f;
        p.oneOverQ = 0.5f;
    }
    source->setFilter(p);
    lowPassOn = wanted;
}

void wsAudioVoice::flushBuffers() {
    // The generation wraps modulo 16 to fit the context's top 4 bits; lastFinished is cleared only
    // when the flush succeeds.
    generation.store((generation.load() + 1) & 0xF);
    if (source && source->flush() == host::AudioResult::Ok) lastFinished.store(0);
}

void wsAudioVoice::onStreamEnd() { playing.store(false); }

void wsAudioVoice::onBufferEnd(uint32_t ctx) {
    // A buffer tagged with an older generation leaves lastFinished alone, so a flushed buffer is
    // never taken for a current one; an empty queue also ends playing.
    if ((ctx >> 28) == (generation.load() & 0xF)) lastFinished.store(ctx & 0x0FFFFFFFu);
    if (source && source->queuedBuffers() == 0) playing.store(false);
}
