// A car's breaking glass plays the driving-sound table's glass entry through the
// level's sounds while a level is loaded, and nothing once it is unloaded.
#include "game/audio/drivingsounds.h"
#include "game/flow/loaders/levelsounds.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "recordingaudio.h"

namespace {

class carGlassSoundTest : public gameAudioTest {};

TEST_F(carGlassSoundTest, GlassEntryAtTheProfileVolumeInTheImpactsGroup) {
    makeAudio()->generalVolume = 0.5f;
    gaLevelSoundsCreate();
    ASSERT_NE(gaCarDamageServices::playDrivingSound, nullptr);
    gaCarDamageServices::playDrivingSound(gaCarDamageServices::kGlassSound, elVec3(1, 2, 3), 0.25f);
    EXPECT_TRUE(engine.logged("playSound env/glass_shatter 1 0.5 0.25 at 32 none"));
    ASSERT_NE(engine.lastPlayed(), nullptr);
    // The handle is let go at once: only the engine's record holds the sound.
    EXPECT_EQ(engine.played.back()->useCount(), 1);
    // Entries outside the table play nothing.
    const size_t before = engine.played.size();
    gaCarDamageServices::playDrivingSound(-1, elVec3(), 0.0f);
    gaCarDamageServices::playDrivingSound(gaDrivingSounds::kCount, elVec3(), 0.0f);
    EXPECT_EQ(engine.played.size(), before);
    gaLevelSoundsDestroy();
    EXPECT_EQ(gaCarDamageServices::playDrivingSound, nullptr);
}

}  // namespace
