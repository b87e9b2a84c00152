// Hot-seat seats: default names with and without a user name, names cut on a
// character boundary, the placeholder substituted rather than formatted, seats by
// pad, and the two stable sorts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/singleton.h"
#include "engine/core/system.h"
#include "game/base/hotseatmultiplayermanager.h"

namespace {

// Registers itself as the elSystem singleton when built, so the hot-seat manager reads the user
// name from name; the other overrides return fixed values.
class namedSystem : public elSystem, public elSingleton<elSystem> {
public:
    namedSystem() : elSingleton<elSystem>(this) {}
    int32_t getLanguage() override { return 0; }
    int32_t setLanguage(int32_t) override { return 0; }
    const char16_t* getUserNameWide() override { return u""; }
    const char* getUserName() override { return name.c_str(); }
    void getDate(int32_t&, int32_t&, int32_t&) override {}
    void getTime(int32_t&, int32_t&, int32_t&) override {}
    uint64_t getTimeStamp() override { return 0; }
    elSystemPC* getPC() override { return nullptr; }
    std::string name;
};

class hotSeat : public ::testing::Test {
protected:
    // Destroying the manager and clearing the default-name hook keeps one test's seats and default
    // text from reaching the next.
    void TearDown() override {
        gaHotSeatMultiplayerManager::destroy();
        gaHotSeatMultiplayerManager::lookupDefaultName = nullptr;
    }
    // Seat names in seat order, as the manager holds them.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& seat : gaHotSeatMultiplayerManager::instance()->seats) out.push_back(seat.name);
        return out;
    }
    namedSystem system;
};

// Names are set when the manager is created, so it is destroyed and created again after the user
// name changes; %d becomes the seat number counted from 1, and only seat 0 takes the user name.
TEST_F(hotSeat, SeatZeroTakesTheUserNameOrIsNumberedLikeTheOthers) {
    gaHotSeatMultiplayerManager::lookupDefaultName = [] { return "Seat %d"; };
    gaHotSeatMultiplayerManager::create();
    EXPECT_EQ((std::vector<std::string>{"Seat 1", "Seat 2", "Seat 3", "Seat 4"}), names());
    gaHotSeatMultiplayerManager::destroy();
    system.name = "Ann";
    gaHotSeatMultiplayerManager::create();
    EXPECT_EQ((std::vector<std::string>{"Ann", "Seat 2", "Seat 3", "Seat 4"}), names());
}

// Names keep at most 16 bytes: 20 letters keep the first 16; 15 letters plus the two bytes of "ö"
// would end inside the "ö" at byte 16, so it is dropped; 14 letters plus "ö" is exactly 16 bytes
// and is kept.
TEST_F(hotSeat, NamesAreCutToSixteenBytesOnACharacterBoundary) {
    const struct {
        const char* user;
        const char* seat;
    } cases[] = {{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
                 // "ö" is two bytes: the one that would be cut in half goes.
                 {"ABCDEFGHIJKLMNO\xC3\xB6x", "ABCDEFGHIJKLMNO"},
                 {"ABCDEFGHIJKLMN\xC3\xB6x", "ABCDEFGHIJKLMN\xC3\xB6"}};
    for (const auto& c : cases) {
        system.name = c.user;
        gaHotSeatMultiplayerManager::destroy();
        gaHotSeatMultiplayerManager::create();
        EXPECT_EQ(std::string(c.seat), names()[0]) << c.user;
    }
}

// Only the first %d becomes the seat number (seat 1 gives "2"); %s, %n, the second %d and %% are
// all copied as they are.
TEST_F(hotSeat, DefaultTextIsNeverAFormat) {
    gaHotSeatMultiplayerManager::lookupDefaultName = [] { return "%s %n %d %d%%"; };
    gaHotSeatMultiplayerManager::create();
    EXPECT_EQ("%s %n 2 %d%%", names()[1]);
}

// Each of the four seats is found by its own pad; 4 and -1 match none.
TEST_F(hotSeat, FindByPadAmongTheFourSeats) {
    gaHotSeatMultiplayerManager* manager = gaHotSeatMultiplayerManager::create();
    for (int32_t pad = 0; pad < 4; ++pad) {
        ASSERT_NE(nullptr, manager->findByPad(pad));
        EXPECT_EQ(pad, manager->findByPad(pad)->pad);
    }
    EXPECT_EQ(nullptr, manager->findByPad(4));
    EXPECT_EQ(nullptr, manager->findByPad(-1));
}

// Unfinished seats go last in both sorts; with seats 1 and 3 tied at 10, highest first gives 2, 1,
// 3, 0 and lowest first gives 1, 3, 2, 0.
TEST_F(hotSeat, SortsAreStable) {
    gaHotSeatMultiplayerManager* manager = gaHotSeatMultiplayerManager::create();
    manager->start(4);
    // Seats 1 and 3 finished with equal results, seat 2 better, seat 0 unfinished.
    const float results[] = {0.0f, 10.0f, 20.0f, 10.0f};
    for (int i = 1; i < 4; ++i) {
        manager->seats[size_t(i)].finished = 1;
        manager->seats[size_t(i)].result = results[i];
    }
    auto pads = [&] {
        std::vector<int32_t> out;
        for (const auto& seat : manager->seats) out.push_back(seat.pad);
        return out;
    };
    manager->sortHighestFirst();
    EXPECT_EQ((std::vector<int32_t>{2, 1, 3, 0}), pads());
    manager->sortLowestFirst();
    EXPECT_EQ((std::vector<int32_t>{1, 3, 2, 0}), pads());
    // Equal results keep the order they had: seat 3 before seat 1 now stays.
    std::swap(manager->seats[0], manager->seats[1]);
    manager->sortLowestFirst();
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2, 0}), pads());
}

// restartRound resets the turn and the finished flags but keeps the three players and leaves the
// match active; reset goes back to two players and inactive.
TEST_F(hotSeat, RestartRoundKeepsTheMatch) {
    gaHotSeatMultiplayerManager* manager = gaHotSeatMultiplayerManager::create();
    manager->start(3);
    manager->currentTurn = 2;
    manager->seats[0].finished = 1;
    manager->restartRound();
    EXPECT_EQ(0, manager->currentTurn);
    EXPECT_EQ(3, manager->playerCount);
    EXPECT_EQ(1, manager->active);
    EXPECT_EQ(0, manager->seats[0].finished);
    manager->reset();
    EXPECT_EQ(2, manager->playerCount);
    EXPECT_EQ(0, manager->active);
}

}  // namespace
