// Streams whose setup header declares absurd codebooks are refused before the decoder
// builds them; encoder output and damaged pages pass as the decoder would take them.
#include <algorithm>

#include "musicfixture.h"
#include "platform/win/audio/vorbissetupguard.h"

namespace {

bool feedInPieces(wsVorbisSetupGuard& guard, const std::vector<uint8_t>& bytes, size_t piece) {
    guard.reset();
    for (size_t at = 0; at < bytes.size(); at += piece)
        if (!guard.feed(bytes.data() + at, std::min(piece, bytes.size() - at))) return false;
    return true;
}

struct EncodedCase {
    uint32_t rate;
    uint32_t channels;
    float quality;
};

TEST(VorbisSetupGuard, EncoderTracksPassInAnyPieces) {
    const EncodedCase cases[] = {{8000, 1, 0.2f}, {22050, 2, 0.5f}, {44100, 2, 1.0f}, {48000, 4, 0.9f}, {11025, 1, -0.1f}};
    for (const EncodedCase& c : cases) {
        std::vector<uint8_t> ogg = encodeOgg(makeToneTrack(c.rate, c.channels, 0.3f, 330.0f, 0.5f), c.channels, c.rate,
                                             c.quality);
        ASSERT_FALSE(ogg.empty());
        for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, ogg.size()}) {
            wsVorbisSetupGuard guard;
            EXPECT_TRUE(feedInPieces(guard, ogg, piece)) << c.rate << " " << c.channels << " " << piece;
        }
    }
}

TEST(VorbisSetupGuard, HandmadeSetupIsValidForTheDecoderAndItsValuesAreCounted) {
    // Small enough to be harmless: the decoder opens it, the guard lets it through.
    std::vector<uint8_t> small = handmadeSetupOgg(3, 2, 16);
    struct source {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } src{&small, 0};
    ov_callbacks cb = {[](void* out, size_t size, size_t count, void* self) -> size_t {
                           source* s = static_cast<source*>(self);
                           size_t n = std::min(size * count, s->bytes->size() - s->at);
                           std::memcpy(out, s->bytes->data() + s->at, n);
                           s->at += n;
                           return size ? n / size : 0;
                       },
                       nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    ASSERT_EQ(ov_open_callbacks(&src, &vf, nullptr, 0, cb), 0);
    ov_clear(&vf);
    wsVorbisSetupGuard guard;
    EXPECT_TRUE(feedInPieces(guard, small, 5));

    std::vector<uint8_t> packet = handmadeSetupPacket(3, 2, 16);
    EXPECT_EQ(wsVorbisSetupGuard::setupValues(packet.data(), packet.size()), 3u * 2u * 16u);
    packet = handmadeSetupPacket(24, 255, 65535);
    EXPECT_EQ(wsVorbisSetupGuard::setupValues(packet.data(), packet.size()), 24ull * 255ull * 65535ull);
    // A packet that breaks off counts what it declared so far.
    EXPECT_EQ(wsVorbisSetupGuard::setupValues(packet.data(), 30), 255ull * 65535ull);
}

TEST(VorbisSetupGuard, AbsurdCodebooksAreRefusedAndStayRefused) {
    const std::vector<uint8_t> huge = handmadeSetupOgg(24, 255, 65535);
    for (size_t piece : {size_t{1}, size_t{13}, huge.size()}) {
        wsVorbisSetupGuard guard;
        EXPECT_FALSE(feedInPieces(guard, huge, piece)) << piece;
        EXPECT_STREQ(guard.reason(), "setup header declares too many codebook values");
        const uint8_t more[4] = {'O', 'g', 'g', 'S'};
        EXPECT_FALSE(guard.feed(more, 4));
    }
    // Just over the limit and just under it.
    const uint32_t perBook = 255u * 65535u;
    const uint32_t books = static_cast<uint32_t>(wsVorbisSetupGuard::kMaxSetupValues / perBook);
    wsVorbisSetupGuard guard;
    EXPECT_TRUE(feedInPieces(guard, handmadeSetupOgg(books, 255, 65535), 100));
    EXPECT_FALSE(feedInPieces(guard, handmadeSetupOgg(books + 1, 255, 65535), 100));
    // After a reset the guard takes a good stream again.
    EXPECT_TRUE(feedInPieces(guard, toneOgg(8000, 1, 0.1f, 400.0f), 100));
}

TEST(VorbisSetupGuard, DamagedPagesAreSkippedAsTheDecoderSkipsThem) {
    const std::vector<uint8_t> huge = handmadeSetupOgg(24, 255, 65535);
    // The last page holds the setup header: a flipped byte in its body breaks the page
    // checksum, the page is dropped and nothing is declared.
    std::vector<uint8_t> damaged = huge;
    damaged[damaged.size() - 10] ^= 0x40;
    wsVorbisSetupGuard guard;
    EXPECT_TRUE(feedInPieces(guard, damaged, 64));
    // Garbage before the stream is passed over.
    std::vector<uint8_t> prefixed = garbage(300, 3);
    prefixed.insert(prefixed.end(), huge.begin(), huge.end());
    EXPECT_FALSE(feedInPieces(guard, prefixed, 64));
}

class VorbisSetupMusic : public MusicFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(VorbisSetupMusic, TrackWithAbsurdCodebooksFailsAtOnce) {
    root.add("huge", handmadeSetupOgg(24, 255, 65535));
    wsMusic* m = music("music/huge", GetParam());
    m->play();
    for (int i = 0; i < 4; ++i) update();
    EXPECT_TRUE(m->failed);
    EXPECT_FALSE(m->isPlaying());
    EXPECT_FALSE(m->vorbisOpen);
}

INSTANTIATE_TEST_SUITE_P(Readers, VorbisSetupMusic, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "streamed" : "memory"; });

}  // namespace
