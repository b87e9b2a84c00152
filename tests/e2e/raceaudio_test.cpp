// The sample drag race heard: the real binary, headless, with a fixed frame time,
// the held seed, a scripted pad at full throttle and the audio rendered offline
// into a capture file. The car's engine layers are tones at a tenth of their
// source rpm, pitched by the car audio to a tenth of the engine's rpm, so the
// strongest tone of the capture follows the engine: it rises while the car
// accelerates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

std::string sourceDir() {
    const char* dir = std::getenv("PELMAR_SOURCE_DIR");
    return dir ? dir : ".";
}

// A 16-bit PCM capture: its rate, channel count and samples mixed to mono.
struct capture {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<float> mono;
};

bool readCapture(const std::string& path, capture& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
    std::memcpy(&out.channels, &b[22], 2);
    std::memcpy(&out.rate, &b[24], 4);
    if (out.channels == 0 || out.rate == 0) return false;
    const size_t frames = (b.size() - 44) / (2u * out.channels);
    out.mono.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (uint16_t c = 0; c < out.channels; ++c) {
            int16_t s = 0;
            std::memcpy(&s, &b[44 + (i * out.channels + c) * 2], 2);
            sum += float(s) / 32768.0f;
        }
        out.mono[i] = sum / float(out.channels);
    }
    return true;
}

// The frequency (Hz, in 2 Hz steps from 60 to 800) with the most power in the
// window starting at a frame, by the Goertzel filter.
double strongestTone(const capture& c, size_t first, size_t length) {
    double best = 0.0, bestPower = -1.0;
    for (double f = 60.0; f <= 800.0; f += 2.0) {
        const double w = 2.0 * std::cos(2.0 * 3.14159265358979 * f / double(c.rate));
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = first; i < first + length && i < c.mono.size(); ++i) {
            const double s = c.mono[i] + w * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - w * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// The number of the last frame traced before a text, 0 when missing.
long frameBefore(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return 0;
    const size_t frame = output.rfind("pelmar: frame ", at);
    return frame == std::string::npos ? 0 : std::strtol(output.c_str() + frame + 14, nullptr, 10);
}

class raceAudio : public e2e::runFolderTest {
protected:
    raceAudio() : runFolderTest("raceaudio") {}
};

TEST_F(raceAudio, TheEngineToneRisesWhileTheCarAccelerates) {
    const std::string wav = work + "/race.wav";
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_PAD_SCRIPT=" + sourceDir() + "/tests/e2e/drag_full_throttle.pad",
                        "PELMAR_EVENT=tst_dragrace", "PELMAR_AUDIO_CAPTURE=" + wav});
    ASSERT_TRUE(game.waitFor("pelmar: race 3 s", 280)) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: frame ", 10));
    EXPECT_EQ(0, game.closeAndWait());
    capture c;
    ASSERT_TRUE(readCapture(wav, c)) << "no capture written";
    // Every frame renders its 1/60 s into the capture, which ends with the last
    // frame traced: frames are placed counting back from there.
    const double perFrame = double(c.rate) * 0.016667;
    const size_t last = game.output.rfind("pelmar: frame ");
    ASSERT_NE(last, std::string::npos);
    const long lastFrame = std::strtol(game.output.c_str() + last + 14, nullptr, 10);
    const size_t window = c.rate / 5;
    std::vector<double> tones;
    std::string seen;
    const long firstSecond = frameBefore(game.output, "pelmar: race 1 s");
    ASSERT_GT(firstSecond, 60) << game.output;
    for (int second = 0; second <= 3; ++second) {
        // The race clock's start is a second of frames before its first second.
        const long frame = second == 0 ? firstSecond - 60
                                       : frameBefore(game.output, "pelmar: race " + std::to_string(second) + " s");
        ASSERT_GT(frame, 0) << second;
        // The fifth of a second up to the mark.
        const double back = double(lastFrame - frame) * perFrame + double(window);
        ASSERT_LT(back, double(c.mono.size())) << "the capture covers the race";
        const size_t at = c.mono.size() - size_t(back);
        tones.push_back(strongestTone(c, at, window));
        seen += std::to_string(int(tones.back())) + " Hz at " + std::to_string(second) + " s; ";
    }
    RecordProperty("tones", seen);
    // Idle at the start of the race, then up with the rpm.
    EXPECT_GT(tones[1], tones[0] * 1.2) << seen;
    EXPECT_GT(*std::max_element(tones.begin() + 1, tones.end()), tones[0] * 1.5) << seen;
}

}  // namespace
