// gaSaveGameChunkSettings: the player's options, the vehicle, livery and paint
// of each driver colour, and the key bindings; the first chunk of "save.bin".
// Code that changes a field sets `dirty`.
#pragma once

#include <cstdint>

#include "game/save/savegamechunk.h"

class gaSaveGameChunkSettings : public gaSaveGameChunk {
public:
    static constexpr uint32_t kBufferSize = 424;
    static constexpr int kColours = 4;
    static constexpr int kVehiclesPerColour = 6;
    static constexpr int kKeyBindings = 21;
    // Largest stored key code: 0..255 keyboard keys, 256..260 mouse buttons.
    static constexpr int32_t kMaxKeyCode = 260;
    static const int32_t kDefaultKeys[kKeyBindings];

    gaSaveGameChunkSettings();

    void reset() override;
    void read(gaSaveBitStream& stream) override;
    void write(gaSaveBitStream& stream) override;
    // Everything stored except creationStamp, reservedFlagB and the keys.
    void copyTo(gaSaveGameChunk* destination) override;
    uint32_t getBufferSize() const override { return kBufferSize; }

    uint8_t reservedFlagA = 1;
    uint32_t creationStamp = 0;
    // Carried; -1 is stored as 7 and 7 reads back as -1.
    int32_t reservedIndex = -1;
    uint8_t rumbleEnabled = 1;
    uint8_t controlPadStyle = 1;
    uint8_t controllerConfig = 0;
    uint8_t cameraMode = 0;
    uint8_t splitScreenVertical = 0;
    uint8_t reservedFlagB = 1;
    uint8_t reservedFlagC = 0;
    uint8_t reservedFlagD = 1;
    uint8_t imperialUnits = 1;
    uint8_t subtitlesEnabled = 0;
    uint8_t musicVolume = 10;
    uint8_t effectsVolume = 10;
    uint8_t voiceVolume = 10;
    uint8_t reservedFlagE = 1;
    uint8_t reservedFlagF = 1;
    uint8_t reservedText[11] = {};
    uint8_t reservedShortText[4] = {};
    int32_t chosenVehicle[kColours] = {};
    int32_t livery[kColours][kVehiclesPerColour] = {};
    int32_t paintColour[kColours][kVehiclesPerColour] = {};
    uint8_t reservedFlagG = 1;
    int32_t ownerUserIndex = -1;
    uint8_t ownerUserId[8] = {};
    uint8_t ownerUserValue = 0;
    uint8_t inUse = 0;
    uint8_t reservedFlagH = 0;
    uint8_t mobileHudSetting = 0;
    uint8_t mobileHudFlag = 1;
    int32_t keyBindings[kKeyBindings] = {};

    // The 0..10 volumes divided by 10; not stored. A stored volume above 10
    // is used as read and scales above 1.
    float musicVolumeScale = 1.0f;
    float effectsVolumeScale = 1.0f;
    float voiceVolumeScale = 1.0f;

    void updateVolumeScales();
};
