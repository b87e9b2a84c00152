// The create-if-absent family, the loader manager and the race achievement record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/flowworld.h"

namespace {

// Each test gets a new flowWorld through this fixture.
class singletonsTest : public ::testing::Test {
protected:
    flowWorld world;
};

// Checks that create returns the same object on a second call, that the object is the one the
// singleton registered, and that destroy leaves no instance.
template <class T>
void expectCreatorKeepsFirst() {
    T* first = T::create();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, T::create());
    EXPECT_EQ(first, gaSingleton<T>::instance());
    T::destroy();
    EXPECT_EQ(nullptr, gaSingleton<T>::instance());
}

TEST_F(singletonsTest, EveryCreatorCalledTwiceKeepsTheFirstObject) {
    expectCreatorKeepsFirst<gaUISpriteTable>();
    expectCreatorKeepsFirst<gaSubtitle>();
    expectCreatorKeepsFirst<gaAudioManager>();
    expectCreatorKeepsFirst<gaVoEventManager>();
    expectCreatorKeepsFirst<gaStateManager>();
    expectCreatorKeepsFirst<gaProgression>();
    expectCreatorKeepsFirst<gaLayoutManager>();
    expectCreatorKeepsFirst<gaUnlockManager>();
    expectCreatorKeepsFirst<gaRaceAchievementFlags>();
    expectCreatorKeepsFirst<gaPlayerSetup>();
    expectCreatorKeepsFirst<gaSaveGame>();
    expectCreatorKeepsFirst<gaEventSetup>();
    expectCreatorKeepsFirst<gaLoaderManager>();
    expectCreatorKeepsFirst<gaAchievementManager>();
    expectCreatorKeepsFirst<gaDataTracker>();
    expectCreatorKeepsFirst<gaHotSeatMultiplayerManager>();
    expectCreatorKeepsFirst<gaOnline::Requests>();
    // The game is created twice and gives the same object both times; it is not destroyed here.
    gaGame* game = gaGame::create();
    EXPECT_EQ(game, gaGame::create());
}

// Handler for failed creation that keeps the last name it was given, for the check below.
std::string g_failed;
void recordFailure(const char* manager) { g_failed = manager; }

// Its nothrow operator new always returns null, so create always fails to allocate. kSingletonName
// supplies the name that is reported, and delete does nothing because nothing was ever allocated.
class unallocatable : public gaSingleton<unallocatable> {
public:
    static constexpr const char* kSingletonName = "unallocatable";
    static void* operator new(size_t, const std::nothrow_t&) noexcept { return nullptr; }
    static void operator delete(void*) noexcept {}
};

TEST_F(singletonsTest, AFailedAllocationIsReportedNamingTheManager) {
    // Installs the recording handler and keeps the previous one, which is put back at the end.
    gaCreateFailureHandler previous = gaSetCreateFailureHandler(recordFailure);
    EXPECT_EQ(nullptr, unallocatable::create());
    EXPECT_EQ("unallocatable", g_failed);
    // After the failure, no instance is registered.
    EXPECT_EQ(nullptr, unallocatable::instance());
    gaSetCreateFailureHandler(previous);
}

TEST(singletonsDeathTest, AFailedAllocationEndsTheProcessByDefault) {
    // With no handler installed by this test, create ends the process with this message.
    EXPECT_DEATH(unallocatable::create(), "out of memory creating unallocatable");
}

TEST_F(singletonsTest, LoaderManagerHoldsTheTwoLoaderShells) {
    gaLoaderManager* loaders = gaLoaderManager::create();
    // The manager holds exactly two loaders, with ids 0 and 1, and loader 1 starts idle.
    ASSERT_EQ(2u, loaders->loaders.size());
    EXPECT_EQ(0, loaders->getLoader(0)->id);
    EXPECT_EQ(1, loaders->getLoader(1)->id);
    EXPECT_EQ(gaLoader::kIdle, loaders->getLoader(1)->stage);
    EXPECT_EQ(loaders, gaLoaderManager::instance());
}

TEST_F(singletonsTest, LoaderIndicesWithoutALoaderDoNothing) {
    world.initGame();
    gaLoaderManager* loaders = gaLoaderManager::instance();
    // Indices that have no loader change neither the time scale nor the stage of either loader.
    for (int32_t index : {3, 4, 5, 100, -1}) {
        SCOPED_TRACE(index);
        world.host.setTimeScale(0.5f);
        loaders->load(index);
        loaders->unload(index);
        EXPECT_FLOAT_EQ(0.5f, world.host.timeScale());
        EXPECT_EQ(gaLoader::kIdle, loaders->getLoader(0)->stage);
        EXPECT_EQ(gaLoader::kIdle, loaders->getLoader(1)->stage);
    }
    // A real load resets the time scale with fewer than two local players.
    world.host.setTimeScale(0.5f);
    // A real load of loader 1 reaches the loaded stage and sets the time scale back to 1.0.
    loaders->load(1);
    EXPECT_EQ(gaLoader::kLoaded, loaders->getLoader(1)->stage);
    EXPECT_FLOAT_EQ(1.0f, world.host.timeScale());
    loaders->unload(1);
    EXPECT_EQ(gaLoader::kIdle, loaders->getLoader(1)->stage);
}

// clear zeroes the per-race flags and the awarded entries but keeps levelTokenCount. An award
// through the achievement manager first sets that achievement's entry in awardedThisRace.
TEST_F(singletonsTest, RaceAchievementClearingKeepsTheWord) {
    gaRaceAchievementFlags* flags = gaRaceAchievementFlags::create();
    flags->recoveryUsed = 1;
    flags->levelTokenCount = 0xABCD;
    flags->parachuteUsed = 1;
    flags->partDamagedA = 1;
    flags->partDamagedB = 1;
    gaAchievementManager::create()->award(49);
    gaAchievementManager::instance()->award(50);
    gaAchievementManager::instance()->award(-1);
    EXPECT_EQ(1, flags->awardedThisRace[49]);
    flags->clear();
    EXPECT_EQ(0xABCDu, flags->levelTokenCount);
    EXPECT_EQ(0, flags->recoveryUsed + flags->parachuteUsed + flags->partDamagedA + flags->partDamagedB);
    const uint8_t zeros[50] = {};
    // The 50 zero bytes cover entries 0 to 49, which include the award of 49 made above.
    EXPECT_EQ(0, std::memcmp(zeros, flags->awardedThisRace, sizeof zeros));
}

}  // namespace
