/*
 * Writes wave batches through the fixture, loads them with wsAudioBatchRegistry::acquire, and
 * checks what comes back. Each entry must read back exactly as written. Damaged batches either
 * fail to load or load with an entry that stays silent. A missing file fails and an empty batch
 * loads. A bank's handle must keep its batch loaded across a flush.
 */
#include <cstring>

#include "audiofixture.h"

namespace {

class Batches : public AudioFixture {
protected:
    // One ADPCM and one PCM entry with different formats, lengths and marker counts, written ADPCM
    // first. The read-back therefore has to find each entry by name rather than by position.
    std::vector<WaveBatchEntry> entries() {
        WaveBatchEntry pcm = pcmEntry("Beep", makeTone(22050, 2, 0.05f, 600, 0.5f), 2, 22050);
        pcm.markers = {0, 40};
        WaveBatchEntry adpcm = adpcmEntry("Swish", makeNoise(22050, 1, 0.2f, 0.4f, 3), 1, 22050, 256);
        adpcm.markers = {10, 20, 30};
        return {adpcm, pcm};
    }
};

TEST_F(Batches, WrittenBatchesReadBackEntryForEntry) {
    std::vector<WaveBatchEntry> written = entries();
    addBatch("audio/b/audio.wavebatch", written);
    wsAudioBatchHandle batch = wsAudioBatchRegistry::instance().acquire(elAudioName("audio/b/audio.wavebatch"), false);
    ASSERT_TRUE(batch.isLoaded());
    ASSERT_EQ(batch->resources.size(), 2u);
    for (const WaveBatchEntry& w : written) {
        elSSP<wsAudioResource> r = findResource(batch.get(), elAudioName(w.name.c_str()));
        ASSERT_TRUE(r) << w.name;
        EXPECT_TRUE(r->format == w.format);
        EXPECT_EQ(r->totalSamples, w.totalSamples);
        ASSERT_EQ(r->dataSize, w.data.size());
        EXPECT_EQ(std::memcmp(r->data, w.data.data(), w.data.size()), 0);
        ASSERT_EQ(r->markerCount, w.markers.size());
        for (size_t i = 0; i < w.markers.size(); ++i) EXPECT_EQ(r->markers[i], w.markers[i]);
    }
    // A name that was never written finds nothing. Lower-case "swish" still finds the entry
    // written as "Swish".
    EXPECT_FALSE(findResource(batch.get(), elAudioName("nothing")));
    EXPECT_TRUE(findResource(batch.get(), elAudioName("swish"))->format.isAdpcm());
}

TEST_F(Batches, DamagedBatchesFailToLoadOrStaySilent) {
    struct Case {
        BatchDamage damage;
        bool loads;  // loads, but the entry cannot be bound
    } cases[] = {
        {BatchDamage::BigEndianMark, false},  {BatchDamage::Version3, false},
        {BatchDamage::DataOneByteShort, false}, {BatchDamage::NameOutside, false},
        {BatchDamage::NameUnterminated, false}, {BatchDamage::MarkersOutside, false},
        {BatchDamage::DataOutside, false},     {BatchDamage::HugeCounts, false},
        {BatchDamage::Adpcm3Channels, true},   {BatchDamage::BlockAlignZero, true},
        {BatchDamage::TooManySamplesPerBlock, true},
    };
    // Each case uses its own folder d0, d1 and so on, so every acquire asks for a path not asked
    // for before.
    int n = 0;
    for (const Case& c : cases) {
        std::string dir = "d" + std::to_string(n++);
        std::string path = "audio/" + dir + "/audio.wavebatch";
        files.add(path, damageWaveBatch(writeWaveBatch(entries()), c.damage));
        wsAudioBatchHandle batch = wsAudioBatchRegistry::instance().acquire(elAudioName(path.c_str()), false);
        EXPECT_EQ(batch.isLoaded(), c.loads) << static_cast<int>(c.damage);
        // A batch that fails to load still gives a handle whose resources and sample data are
        // empty.
        if (!c.loads) {
            EXPECT_TRUE(batch->resources.empty());
            EXPECT_TRUE(batch->sampleData.empty());
        }
        // Whichever way a case fails, playing "swish" from that folder must not start a sound, and
        // the rendered mix stays silent.
        wsAudio* s = sound((dir + "/swish").c_str());
        s->play();
        manager->update(1, 1.0f / 60);
        EXPECT_FALSE(s->isPlaying()) << static_cast<int>(c.damage);
        EXPECT_EQ(render(64)[10], 0.0f);
    }
}

TEST_F(Batches, MissingFileAndEmptyBatch) {
    wsAudioBatchHandle missing = wsAudioBatchRegistry::instance().acquire(elAudioName("audio/none/audio.wavebatch"), false);
    EXPECT_FALSE(missing.isLoaded());
    // A batch with no entries still counts as loaded.
    addBatch("audio/empty/audio.wavebatch", {});
    wsAudioBatchHandle empty = wsAudioBatchRegistry::instance().acquire(elAudioName("audio/empty/audio.wavebatch"), false);
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_TRUE(empty->resources.empty());
}

// After loadBank and a preload of an unrelated sound, the batch has one user, which is the bank.
TEST_F(Batches, BanksStayAndUnloadReleasesUnusedBatches) {
    addBatch("audio/b/audio.wavebatch", entries());
    manager->loadBank("b");
    manager->preloadSound(elAudioName("c/thing"));
    auto* entry = wsAudioBatchRegistry::instance().find(elAudioName("audio/b/audio.wavebatch"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->useCount, 1);
    manager->flush();
    EXPECT_TRUE(entry->resource);  // the bank's handle keeps it
    wsAudio* s = sound("b/beep");
    s->play();
    manager->update(1, 1.0f / 60);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
