// Bytes as a wave batch: load, bind every entry, start it (first chunks decoded) and
// render a little.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/audio/audioengine.h"
#include "platform/win/audio/audio.h"
#include "platform/win/audio/audiomanager.h"
#include "tests/support/memoryfiles.h"

// The manager is created once and kept for the process, while the batch file at the same path is
// replaced with each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static memoryFileManager files;
    static wsAudioManager* manager = [] {
        host::AudioEngineConfig config;
        config.offline = true;
        config.deviceChannels = 2;
        config.deviceRate = 22050;
        host::setAudioEngineConfig(config);
        wsAudioManager* m = new wsAudioManager();
        m->initialise();
        return m;
    }();
    files.add("audio/f/audio.wavebatch", std::vector<uint8_t>(data, data + size));
    {
        // The registry handle loads the batch. At most 8 entries are bound, each by "f/" plus its
        // entry name, which maps back to audio/f/audio.wavebatch.
        wsAudioBatchHandle batch = wsAudioBatchRegistry::instance().acquire(elAudioName("audio/f/audio.wavebatch"), false);
        std::vector<elSSP<elAudio>> sounds;
        if (batch.isLoaded())
            for (size_t i = 0; i < batch->resources.size() && i < 8; ++i) {
                std::string name = std::string("f/") + batch->resources[i]->name.c_str();
                elSSP<elAudio> s;
                manager->createSound(s, elAudioName(name.c_str()), static_cast<int32_t>(i & 1), 0);
                s->looped = (i & 2) != 0;
                // The end marker is one below the start marker, so every entry gets an end before
                // its start, and entry 0 gets −1.
                s->startMarker = static_cast<int32_t>(i);
                s->endMarker = static_cast<int32_t>(i) - 1;
                s->play();
                sounds.push_back(s);
            }
        manager->update(1, 1.0f / 60);
        std::vector<float> out(2 * 2048);
        manager->engine()->render(out.data(), 2048);
        manager->update(1, 1.0f / 60);
    }
    // Flushing, freeing every batch and releasing unused ones leaves nothing from this input for
    // the next.
    manager->flush();
    wsAudioBatchRegistry::instance().freeAll(true);
    wsAudioBatchRegistry::instance().releaseUnused();
    return 0;
}
