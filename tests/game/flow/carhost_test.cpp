// The cars' game services: a shown car's body goes into the player views and
// comes out again, the badge into one view, and the profile's paint is read
// from the settings chunk.
#include <gtest/gtest.h>

#include "game/flow/carhost.h"
#include "game/save/savegame.h"
#include "game/vehicle/car.h"
#include "support/flowworld.h"

namespace {

class Owner : public gaCarOwner {
public:
    explicit Owner(int32_t i) : index(i) {}
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return index; }
    void setVehicleKind(int32_t k) override { kind = k; }
    int32_t index, kind = 0;
};

}  // namespace

TEST(GameCarHost, CarsGoIntoThePlayerViewsAndComeOut) {
    flowWorld world;
    gaGame* game = world.initGame();
    game->createViews(2, false, false, false);
    Owner first(0), second(1);
    {
        gaCar a(gaVehicleInfo{elName("quontel")}, &first);
        gaCar b(gaVehicleInfo{elName("quontel")}, &second);
        EXPECT_STREQ(a.lodModel[0].c_str(), "vehicles/quontel/lod1_livery");  // split screen
        a.setGhosted(true);
        for (int v = 0; v < 2; ++v) EXPECT_TRUE(game->getView(v)->hasVisual(a.bodyVisual.get())) << v;
        ASSERT_TRUE(a.badgeVisual);
        EXPECT_TRUE(game->getView(1)->hasVisual(a.badgeVisual.get()));
        EXPECT_FALSE(game->getView(0)->hasVisual(a.badgeVisual.get()));
        EXPECT_TRUE(game->getView(0)->hasVisual(b.badgeVisual.get()));
        a.setGhosted(false);
        for (int v = 0; v < 2; ++v) EXPECT_FALSE(game->getView(v)->hasVisual(a.bodyVisual.get())) << v;
    }
    // Deleted cars leave nothing behind in any view.
    for (int v = 0; v < 2; ++v) EXPECT_EQ(game->getView(v)->visuals.size(), 0u) << v;
}

TEST(GameCarHost, PaintComesFromTheSettingsChunk) {
    flowWorld world;
    world.initGame();
    gaSaveGame* save = gaSaveGame::instance();
    ASSERT_TRUE(save);
    save->settings.livery[2][1] = 3;
    save->settings.paintColour[2][1] = 4;
    int32_t kind = 0, choice = 0;
    EXPECT_TRUE(gaGameCarHost::instance().paintOfSlot(2 * 6 + 1, kind, choice));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(choice, 4);
    for (int32_t bad : {-1, 24, 1000}) EXPECT_FALSE(gaGameCarHost::instance().paintOfSlot(bad, kind, choice));
}
