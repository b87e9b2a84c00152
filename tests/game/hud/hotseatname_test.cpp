// The hot-seat name banner and caption: driver-colour sheets and tint, the
// name read again on show, the caption's own visibility, wrapping and the
// icon placed by the name's width, and a missing font leaving the old text.
#include <gtest/gtest.h>

#include <cstring>

#include "game/hud/hotseat/huditemhotseatplayername.h"
#include "game/hud/hotseat/huditemhotseatplayernameoverlay.h"
#include "game/hud/hudids.h"
#include "hudrig.h"

namespace {

// Extends the rig with two seats named "Ann" (3 letters) and "Bartholomew" (11 letters); the
// character counts checked below come from these lengths. Every banner and overlay piece sits at
// (900, 100), except the banner text, the caption value and the caption graphic.
struct HotSeatRig : HudRig {
    gaHotSeatMultiplayerManager* seats = gaHotSeatMultiplayerManager::create();
    HotSeatRig() {
        device.otherTextures = elVec2(1024.0f, 1024.0f);
        for (const char* e : {"hs_backing", "hs_backingAccent", "hs_BGEndCap", "hs_graphic", "hso_textBacking",
                              "hso_textBorder", "hso_textSegment1", "hso_textSegment2", "hso_textSegment3"})
            place(e, 900.0f, 100.0f);
        place("hs_text", 1100.0f, 100.0f);
        place("hso_textValue", 640.0f, 300.0f);
        // The caption graphic's x of 600 is the anchor the overlay's icon is placed from, once the
        // name's width is known.
        place("hso_textGraphic", 600.0f, 300.0f);
        seats->start(2);
        seats->active = 1;
        // The shown name follows currentTurn, not active: the first test reads "Ann" although
        // active is 1.
        gaHotSeatMultiplayerManager::copyName("Ann", seats->seats[0].name);
        gaHotSeatMultiplayerManager::copyName("Bartholomew", seats->seats[1].name);
    }
};

TEST(HotSeatBanner, DriverColourSheetsTintAndName) {
    HotSeatRig rig;
    // Colour 2 selects the yellow driver sheet, and the name is tinted to (255, 231, 22) over 255.
    rig.link.colour = 2;
    gaHUDItemHotSeatPlayerName banner(nullptr, 0);
    banner.create();
    ASSERT_TRUE(banner.created);
    // Each of the three backing pieces uses the driver sheet and must be registered with the view,
    // so destroy has something to remove.
    for (elVisual2d* v : {banner.backing.get(), banner.backingAccent.get(), banner.endCap.get()}) {
        ASSERT_NE(v, nullptr);
        EXPECT_STRCASEEQ(v->textureSet.c_str(), "BE/HUD/driverYellow");
        EXPECT_TRUE(rig.view().hasVisual(v));
    }
    EXPECT_STRCASEEQ(banner.backing->texture.c_str(), "ui_cutup_bg");
    EXPECT_STRCASEEQ(banner.endCap->texture.c_str(), "ui_cutup");
    EXPECT_STRCASEEQ(banner.icon->textureSet.c_str(), "BE/Common/HotSeat");
    // Mirrored backing pieces: the texture rectangle runs right to left.
    EXPECT_GT(banner.backing->uvMin.x, banner.backing->uvMax.x);
    EXPECT_FLOAT_EQ(banner.nameText->colour.x, 1.0f);
    EXPECT_FLOAT_EQ(banner.nameText->colour.y, 231.0f / 255.0f);
    EXPECT_FLOAT_EQ(banner.nameText->colour.z, 22.0f / 255.0f);
    EXPECT_EQ(childCount(*banner.nameText), 3);  // "Ann"
    // Destroy clears created and takes every visual it added back out of the view.
    banner.destroy();
    EXPECT_FALSE(banner.created);
    EXPECT_TRUE(rig.view().visuals.empty());
}

TEST(HotSeatBanner, ShowReadsTheNewTurnAndComesAndGoesAtOnce) {
    HotSeatRig rig;
    gaHUDItemHotSeatPlayerName banner(nullptr, 0);
    banner.create();
    // The turn changes after create, so the 11 letters below show that show reads the name again.
    rig.seats->currentTurn = 1;
    // The first argument hides when true. Even with a 1-second duration the state jumps straight
    // to Shown, and each piece's shown count becomes 1.
    banner.show(false, 1.0f, 0.0f, false);
    EXPECT_EQ(childCount(*banner.nameText), 11);  // "Bartholomew"
    EXPECT_EQ(banner.state, gaHUDItem::Shown);
    EXPECT_TRUE(banner.visible && banner.active);
    EXPECT_EQ(banner.backing->shown, 1);

    // Hiding is just as immediate, and the backing, icon and text all drop to 0.
    banner.show(true, 1.0f, 0.0f, false);
    EXPECT_EQ(banner.state, gaHUDItem::Hidden);
    EXPECT_FALSE(banner.visible);
    for (elVisual2d* v : {banner.backing.get(), banner.icon.get(), banner.nameText.get()}) EXPECT_EQ(v->shown, 0);
    banner.show(false, 1.0f, 0.0f, false);
    EXPECT_EQ(banner.nameText->shown, 1);
}

TEST(HotSeatOverlay, IgnoresHudRequestsAndCentresTheIcon) {
    HotSeatRig rig;
    // Colour 3 gives the red driver sheet, whose red component is 239/255.
    rig.link.colour = 3;
    gaHUDItemHotSeatPlayerNameOverlay overlay(nullptr, 0);
    overlay.create();
    EXPECT_STRCASEEQ(overlay.textBacking->textureSet.c_str(), "BE/HUD/driverRed");
    // The driver colour is stored, never applied to the caption.
    EXPECT_FLOAT_EQ(overlay.driverColour.x, 239.0f / 255.0f);
    // The caption keeps its own colour, with a green component of 1, rather than the stored driver
    // colour.
    EXPECT_FLOAT_EQ(overlay.nameText->colour.y, 1.0f);
    for (auto& s : overlay.textSegments) ASSERT_TRUE(s);
    // The two segment runs are point mirrors about the caption.
    EXPECT_FLOAT_EQ(overlay.textSegments[0]->position.x - 900.0f, 900.0f - overlay.textSegments[3]->position.x);
    EXPECT_FLOAT_EQ(overlay.textSegments[0]->position.y - 100.0f, 100.0f - overlay.textSegments[3]->position.y);
    EXPECT_LT(overlay.textBorders[0]->position.y, overlay.textBorders[1]->position.y);

    // With the overlay's own visibility off, a show request from the HUD is ignored and nothing is
    // displayed.
    overlay.setVisible(false);
    overlay.show(false, 1.0f, 0.0f, false);
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(overlay.textBacking->shown, 0);

    rig.seats->currentTurn = 1;
    overlay.refreshName();
    // The rig's font advances 20 per character, so "Bartholomew" measures 11 × 20 = 220.
    EXPECT_FLOAT_EQ(overlay.nameWidth, 11 * 20.0f);
    // The icon sits half the name's width left of the graphic anchor: 600 − 220 / 2 = 490, with y
    // left at 300.
    EXPECT_FLOAT_EQ(overlay.icon->position.x, 600.0f - 110.0f);
    EXPECT_FLOAT_EQ(overlay.icon->position.y, 300.0f);
    // Turning the overlay's visibility back on shows every caption segment.
    overlay.setVisible(true);
    for (auto& s : overlay.textSegments) EXPECT_EQ(s->shown, 1);
}

TEST(HotSeatNames, LongNamesWrapAt632InBothItems) {
    HotSeatRig rig;
    // Font slot 5 is the one both items read names from. A 48-size font makes "Maximilian Smith"
    // too wide to fit on one line.
    rig.ui->fonts[5] = HudRig::makeFont(48.0f);
    gaHotSeatMultiplayerManager::copyName("Maximilian Smith", rig.seats->seats[0].name);
    gaHUDItemHotSeatPlayerName banner(nullptr, 0);
    gaHUDItemHotSeatPlayerNameOverlay overlay(nullptr, 0);
    banner.create();
    overlay.create();
    for (elVisual2d* v : {banner.nameText.get(), overlay.nameText.get()}) {
        int32_t lines = 0;
        // The second argument receives the number of lines the text was laid out on.
        childCount(*v, &lines);
        EXPECT_EQ(lines, 2);
    }
}

TEST(HotSeatNames, NoNameFontKeepsTheOldText) {
    HotSeatRig rig;
    gaHUDItemHotSeatPlayerName banner(nullptr, 0);
    gaHUDItemHotSeatPlayerNameOverlay overlay(nullptr, 0);
    banner.create();
    overlay.create();
    // Width and icon position are recorded before the font is removed, so they can be compared
    // afterwards.
    const float width = overlay.nameWidth;
    const elVec2 icon = overlay.icon->position;
    // With slot 5 empty, refreshName keeps "Ann" even though the turn now points at "Bartholomew",
    // and the overlay's width and icon stay put.
    rig.ui->fonts[5] = elSSP<elUIFont>();
    rig.seats->currentTurn = 1;
    banner.refreshName();
    overlay.refreshName();
    EXPECT_EQ(childCount(*banner.nameText), 3);
    EXPECT_EQ(childCount(*overlay.nameText), 3);
    EXPECT_FLOAT_EQ(overlay.nameWidth, width);
    EXPECT_FLOAT_EQ(overlay.icon->position.x, icon.x);
}

TEST(HotSeatNames, MissingLayoutElementsLeaveThePiecesOut) {
    // A plain HudRig places no layout elements. Pieces that need one are never made, but the name
    // text is made anyway.
    HudRig rig;
    gaHotSeatMultiplayerManager::create();
    gaHUDItemHotSeatPlayerName banner(nullptr, 0);
    gaHUDItemHotSeatPlayerNameOverlay overlay(nullptr, 0);
    banner.create();
    overlay.create();
    EXPECT_FALSE(banner.backing);
    EXPECT_FALSE(overlay.icon);
    ASSERT_TRUE(banner.nameText);
    // Show, setVisible, refreshName and destroy must all cope with the missing pieces, and the
    // view still ends up empty.
    banner.show(false, 1.0f, 0.0f, false);
    overlay.setVisible(true);
    overlay.refreshName();
    banner.destroy();
    overlay.destroy();
    EXPECT_TRUE(rig.view().visuals.empty());
}

}  // namespace
