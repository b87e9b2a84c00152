// Bytes as a music track through both readers: the first bytes steer the run (reads
// held back or let through at each step, looping, stop and play), the rest is the file.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/audio/audioengine.h"
#include "platform/host/os/asyncfile.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/music.h"
#include "platform/win/core/filemanager.h"

namespace {

// Built once per process. It makes a temporary data root with audio/music, an offline stereo
// engine at 22050 Hz, a file manager on that root and a manager. s_settleReads is turned off
// before any input runs.
struct world {
    world() {
        const char* base = std::getenv("PELMAR_BINARY_DIR");
        std::string root = base ? std::string(base) + "/test-tmp" : std::string("/tmp");
        std::filesystem::create_directories(root);
        std::string tmpl = root + "/fuzzmusic-XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        // If mkdtemp fails, /tmp is used as the root instead.
        folder = mkdtemp(name.data()) ? name.data() : "/tmp";
        std::filesystem::create_directories(folder + "/audio/music");
        host::AudioEngineConfig config;
        config.offline = true;
        config.deviceChannels = 2;
        config.deviceRate = 22050;
        host::setAudioEngineConfig(config);
        files = std::make_unique<wsFileManager>();
        files->setDataRoot(folder);
        manager = std::make_unique<wsAudioManager>();
        manager->initialise();
        wsMusic::s_settleReads = false;
    }
    std::string folder;
    std::unique_ptr<wsFileManager> files;
    std::unique_ptr<wsAudioManager> manager;
};

}  // namespace

// The first 8 bytes steer the run and the rest is rewritten as fz.ogg on each input. Two tracks
// open the same file, one with the third argument true and one with it false. Inputs are skipped
// when the engine did not start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world w;
    if (size < 8 || !w.manager->engine()) return 0;
    const uint8_t* steer = data;
    {
        FILE* f = std::fopen((w.folder + "/audio/music/fz.ogg").c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 8, 1, size - 8, f);
        std::fclose(f);
    }
    elSSP<elMusic> tracks[2];
    w.manager->createMusic(tracks[0], elAudioName("music/fz"), true, 0, 4);
    w.manager->createMusic(tracks[1], elAudioName("music/fz"), false, 0, 4);
    for (elSSP<elMusic>& t : tracks) {
        for (float& v : t->volume) v = 1.0f;
        t->looped = steer[0] & 1;
        t->play();
    }
    std::vector<float> out(2 * 2000);
    for (int i = 0; i < 24; ++i) {
        // Each of steering bytes 1 to 7 is shifted by i/7, which runs 0 to 3, so it feeds up to
        // four steps. For example, step 8 uses byte 2 shifted right by 1.
        const uint8_t s = steer[1 + i % 7] >> (i / 7);
        // Bit 0 decides whether async reads are held back for this step. Bits 1 and 2 stop or play
        // the track picked by the step's parity, and bit 3 pauses track 0.
        hostAsyncHoldForTests(s & 1);
        if (s & 2) tracks[i & 1]->stop();
        if (s & 4) tracks[i & 1]->play();
        if (s & 8) tracks[0]->pause();
        w.manager->update(1, 1.0f / 60.0f);
        w.manager->engine()->render(out.data(), 2000);
        for (elSSP<elMusic>& t : tracks)
            if (static_cast<wsMusic*>(t.get())->failed && t->isPlaying()) __builtin_trap();
    }
    // Reads are released so held requests do not carry into the next input.
    hostAsyncHoldForTests(false);
    return 0;
}
