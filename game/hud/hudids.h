#pragma once
// Item ids of a player's HUD (each equals its bit in the HUD's item mask) and
// the reasons the HUD is hidden for.
#include <cstdint>

enum gaHUDItemId : int32_t {
    kHUDTimer = 1,
    kHUDSpeedo = 2,
    kHUDTopSpeed = 3,
    kHUDGoalPoints = 4,
    kHUDGoalSplitTime = 5,
    kHUDGoalDistance = 6,
    kHUDGoalCounter = 7,
    kHUDGenericFirst = 8,  // generic readouts 8..15
    kHUDCountdownClock = 8,
    kHUDRaceClock = 9,
    kHUDCounterReadout = 10,
    kHUDDistanceReadout = 11,
    kHUDPositionReadout = 12,
    kHUDSignedTime = 13,
    kHUDSpeedReadout = 14,
    kHUDLapsReadout = 15,
    kHUDGenericLast = 15,
    kHUDPointsLog = 16,
    kHUDTokens = 17,
    kHUDHotSeatName = 18,
    kHUDHotSeatNameOverlay = 19,
    kHUDLocator = 20,
    kHUDMobile = 21,
    kHUDMobileQEL2 = 22,
    kHUDEliminationCountdown = 23,
    kHUDCompass = 24,
    kHUDTireHeat = 25,
    kHUDPressA = 26,
    kHUDWheelieBalance = 27,
    kHUDCarControl = 28,
    kHUDBackground = 29,
    // The crash overlay the crash effect places (no display builds it).
    kHUDCrashOverlay = 35,
};

enum gaHUDHideReason : int32_t {
    kHUDHideIntro = 1,
    kHUDHideCrash = 2,
    kHUDHidePause = 3,
    kHUDHideSpecial = 4,
    kHUDHideRace = 5,
    kHUDHideMenu6 = 6,
    kHUDHideMenu7 = 7,
    kHUDHideMenu8 = 8,
    kHUDHideReason10 = 10,
    kHUDHideCamera = 11,
    kHUDHideSpecialStart = 13,
};
