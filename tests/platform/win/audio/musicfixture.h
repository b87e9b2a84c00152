// Music objects on an offline mixer over a temporary data root holding Ogg tracks
// under audio/music/, with libvorbisfile's own decode of a track for comparison.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "platform/host/audio/audioengine.h"
#include "platform/host/os/asyncfile.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/audio/audiovoice.h"
#include "platform/win/audio/music.h"
#include "platform/win/core/filemanager.h"
#include "tools/oggwrite/oggwriter.h"

// A fresh folder under the build tree, removed at the end.
struct musicTempRoot {
    musicTempRoot() {
        // Falls back to /tmp when PELMAR_BINARY_DIR is unset.
        const char* base = std::getenv("PELMAR_BINARY_DIR");
        std::string root = base ? std::string(base) + "/test-tmp" : std::string("/tmp");
        std::filesystem::create_directories(root);
        std::string tmpl = root + "/music-XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable, nul-terminated copy of
        // the template.
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        char* made = mkdtemp(name.data());
        // path is empty when mkdtemp fails.
        path = made ? made : "";
        std::filesystem::create_directories(path + "/audio/music");
    }
    ~musicTempRoot() {
        // remove_all takes an error_code here, so a failed removal does not throw from the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void add(const std::string& track, const std::vector<uint8_t>& bytes) const {
        // Writes the bytes as audio/music/<track>.ogg under the root, which is where the tests'
        // music("music/<track>") finds them.
        std::ofstream out(path + "/audio/music/" + track + ".ogg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string path;
};

// libvorbisfile's decode of a whole file as 16-bit interleaved samples.
inline std::vector<int16_t> decodeWhole(const std::vector<uint8_t>& ogg, int* channels = nullptr) {
    // Reads from the in-memory vector, starting at byte at.
    struct source {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } src{&ogg, 0};
    ov_callbacks cb = {[](void* out, size_t size, size_t count, void* self) -> size_t {
                           source* s = static_cast<source*>(self);
                           // Copies no more than the bytes left, and returns whole elements of
                           // size. A zero-byte copy at the end signals EOF to vorbisfile.
                           size_t n = std::min(size * count, s->bytes->size() - s->at);
                           std::memcpy(out, s->bytes->data() + s->at, n);
                           s->at += n;
                           return size ? n / size : 0;
                       },
                       nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) return out;
    // ov_info with -1 gives the current bitstream's info.
    if (channels) *channels = ov_info(&vf, -1)->channels;
    char buffer[8192];
    int bitstream = 0;
    for (;;) {
        // ov_read returns little-endian, signed, 16-bit samples. It returns a byte count, which is
        // zero at end of stream or negative on error; either one ends the loop.
        long r = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream);
        if (r <= 0) break;
        const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
        // r counts bytes, so r/2 is the number of 16-bit samples appended.
        out.insert(out.end(), s, s + r / 2);
    }
    ov_clear(&vf);
    return out;
}

// Noise does not compress: a few seconds make a file of several 64 KB halves.
inline std::vector<int16_t> noiseTrack(uint32_t rate, uint32_t channels, float seconds, uint32_t seed) {
    // The frame count is rate × seconds, truncated, then times channels: 44100 × 5 × 2 = 441000
    // samples.
    std::vector<int16_t> pcm(static_cast<size_t>(rate * seconds) * channels);
    uint32_t x = seed;
    for (int16_t& v : pcm) {
        // A linear congruential step, so the same seed always makes the same track.
        x = x * 1664525u + 1013904223u;
        // The top 16 bits are 0..65535 as a non-negative int32, and dividing by 4 keeps each
        // sample in 0..16383.
        v = static_cast<int16_t>(static_cast<int32_t>(x >> 16) / 4);
    }
    return pcm;
}

class MusicFixture : public ::testing::Test {
protected:
    // One update step, a sixtieth of a second.
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        // The engine config must be set before the manager is made, so initialise() builds an
        // offline 2-channel 44100 Hz mixer.
        host::AudioEngineConfig config;
        config.offline = true;
        config.deviceChannels = 2;
        config.deviceRate = 44100;
        host::setAudioEngineConfig(config);
        files = std::make_unique<wsFileManager>();
        // Points the file manager at the temporary root, so track names resolve to the files
        // root.add writes.
        files->setDataRoot(root.path);
        manager = std::make_unique<wsAudioManager>();
        ASSERT_TRUE(manager->initialise());
    }
    void TearDown() override {
        // Undoes the hold and the read setting a test may have changed, so later tests start from
        // the defaults.
        hostAsyncHoldForTests(false);
        wsMusic::s_settleReads = true;
        // Music objects are dropped before the manager, and the manager before the file manager.
        musics.clear();
        manager.reset();
        files.reset();
        host::audioClearFaults();
    }
    wsMusic* music(const char* track, bool streamed) {
        elSSP<elMusic> m;
        // createMusic fills m, and musics keeps the object alive until TearDown.
        manager->createMusic(m, elAudioName(track), streamed, 0, 0);
        musics.push_back(m);
        wsMusic* w = static_cast<wsMusic*>(m.get());
        // Full volume on every channel, so output equals level() of the decode.
        for (float& v : w->volume) v = 1.0f;
        return w;
    }
    void update() { manager->update(1, kFrame); }
    std::vector<float> render(uint32_t frames) {
        host::AudioEngine* engine = manager->engine();
        // One float per channel per frame on the mastering voice.
        std::vector<float> out(static_cast<size_t>(frames) * engine->masteringVoice()->channels());
        EXPECT_EQ(engine->render(out.data(), frames), host::AudioResult::Ok);
        return out;
    }
    // Updates until the voice has started (at most `limit` updates).
    bool untilStarted(wsMusic* m, int limit = 10) {
        for (int i = 0; i < limit; ++i) {
            if (m->voice && m->voice->source->started()) return true;
            update();
        }
        return m->voice && m->voice->source->started();
    }
    // Renders `frames` frames in pieces, one update before each piece.
    std::vector<float> play(uint32_t frames, uint32_t piece = 2205) {
        std::vector<float> all;
        while (frames > 0) {
            uint32_t n = std::min(piece, frames);
            update();
            std::vector<float> out = render(n);
            all.insert(all.end(), out.begin(), out.end());
            frames -= n;
        }
        return all;
    }
    // The mixer's level of a 16-bit sample on a music voice at full volume.
    static float level(int16_t s) { return static_cast<float>(s) / 32768.0f * 0.45f; }

    musicTempRoot root;
    std::unique_ptr<wsFileManager> files;
    std::unique_ptr<wsAudioManager> manager;
    std::vector<elSSP<elMusic>> musics;
};
