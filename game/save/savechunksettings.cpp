/*
 * Holds the player's options, each driver colour's vehicle, livery and paint, and the key
 * bindings, and moves them between the chunk and a bit stream. reset gives every field but
 * creationStamp its default and marks the chunk dirty; read takes the fields in a fixed order and
 * bit widths and write puts them out in the same order and widths, so the two must change
 * together. read replaces out-of-range table indices and key codes with their reset values and
 * sets repaired, and both reset and read end by rebuilding the volume scales, which are not
 * stored. copyTo moves one profile's options into another settings chunk.
 */
#include "game/save/savechunksettings.h"

#include <cstring>

// The reset value of each binding: reset copies the whole table, and read takes the entry at the
// same index when a stored key code is above kMaxKeyCode.
const int32_t gaSaveGameChunkSettings::kDefaultKeys[kKeyBindings] = {
    256, 258, 65, 68, 84, 82, 88, 13, 87, 83, 90, 67, 81, 69, 160, 27, 71, 72, 27, 79, 80};

namespace {

// Values that index tables: read back wider than the tables they index, so
// out-of-range ones are caught here.
constexpr uint32_t kMaxCameraMode = 2;
constexpr uint32_t kMaxVehicleSlot = 5;
constexpr uint32_t kMaxPaint = 5;
constexpr uint32_t kMaxLivery = 3;
constexpr uint32_t kMaxControllerConfig = 1;

}  // namespace

gaSaveGameChunkSettings::gaSaveGameChunkSettings() { reset(); }

void gaSaveGameChunkSettings::updateVolumeScales() {
    // Each 0..10 volume becomes a factor, so a volume of 7 gives 0.7.
    musicVolumeScale = static_cast<float>(musicVolume) / 10.0f;
    effectsVolumeScale = static_cast<float>(effectsVolume) / 10.0f;
    voiceVolumeScale = static_cast<float>(voiceVolume) / 10.0f;
}

void gaSaveGameChunkSettings::reset() {
    // creationStamp keeps its value: it belongs to the file, not the options.
    reservedFlagA = 1;
    reservedIndex = -1;
    rumbleEnabled = 1;
    controlPadStyle = 1;
    controllerConfig = 0;
    cameraMode = 0;
    splitScreenVertical = 0;
    reservedFlagB = 1;
    reservedFlagC = 0;
    reservedFlagD = 1;
    imperialUnits = 1;
    subtitlesEnabled = 0;
    musicVolume = effectsVolume = voiceVolume = 10;
    reservedFlagE = 1;
    reservedFlagF = 1;
    std::memset(reservedText, 0, sizeof reservedText);
    std::memset(reservedShortText, 0, sizeof reservedShortText);
    std::memset(chosenVehicle, 0, sizeof chosenVehicle);
    std::memset(livery, 0, sizeof livery);
    std::memset(paintColour, 0, sizeof paintColour);
    reservedFlagG = 1;
    ownerUserIndex = -1;
    std::memset(ownerUserId, 0, sizeof ownerUserId);
    ownerUserValue = 0;
    inUse = 0;
    reservedFlagH = 0;
    mobileHudSetting = 0;
    mobileHudFlag = 1;
    std::memcpy(keyBindings, kDefaultKeys, sizeof keyBindings);
    // The scales follow the volumes just set, giving 1.0 each; without this a reset would keep the
    // old scales.
    updateVolumeScales();
    // Dirty so the defaults reach the file at the next save.
    dirty = 1;
}

void gaSaveGameChunkSettings::read(gaSaveBitStream& s) {
    // A failed version read leaves every field as it was.
    if (!readVersion(s)) return;
    // An index field out of its table's range takes its reset value, and the
    // chunk stays dirty so the repaired value is saved.
    auto ranged = [this](uint32_t value, uint32_t max, uint32_t fallback) {
        // Example: cameraMode is read in 2 bits, so 3 can arrive; 3 is above kMaxCameraMode (2)
        // and becomes 0.
        if (value <= max) return value;
        repaired = 1;
        return fallback;
    };
    reservedFlagA = s.readBool();
    creationStamp = s.readBits(32);
    uint32_t index = s.readBits(3);
    // Three bits hold 0..7; 7 is the stored form of -1, so 0..6 come back as themselves and 7 as
    // -1.
    reservedIndex = index == 7 ? -1 : static_cast<int32_t>(index);
    rumbleEnabled = s.readBool();
    controlPadStyle = s.readBool();
    // Read in 8 bits though only 0 and 1 are kept; any other value becomes 0.
    controllerConfig = static_cast<uint8_t>(ranged(s.readBits(8), kMaxControllerConfig, 0));
    cameraMode = static_cast<uint8_t>(ranged(s.readBits(2), kMaxCameraMode, 0));
    splitScreenVertical = s.readBool();
    reservedFlagB = s.readBool();
    reservedFlagC = s.readBool();
    reservedFlagD = s.readBool();
    imperialUnits = s.readBool();
    subtitlesEnabled = s.readBool();
    musicVolume = static_cast<uint8_t>(s.readBits(8));
    effectsVolume = static_cast<uint8_t>(s.readBits(8));
    voiceVolume = static_cast<uint8_t>(s.readBits(8));
    reservedFlagE = s.readBool();
    reservedFlagF = s.readBool();
    for (uint8_t& b : reservedText) b = static_cast<uint8_t>(s.readBits(8));
    for (uint8_t& b : reservedShortText) b = static_cast<uint8_t>(s.readBits(8));
    for (int c = 0; c < kColours; ++c) {
        chosenVehicle[c] = static_cast<int32_t>(ranged(s.readBits(32), kMaxVehicleSlot, 0));
        for (int v = 0; v < kVehiclesPerColour; ++v) {
            livery[c][v] = static_cast<int32_t>(ranged(s.readBits(32), kMaxLivery, 0));
            paintColour[c][v] = static_cast<int32_t>(ranged(s.readBits(32), kMaxPaint, 0));
        }
    }
    reservedFlagG = s.readBool();
    ownerUserIndex = static_cast<int32_t>(s.readBits(32));
    for (uint8_t& b : ownerUserId) b = static_cast<uint8_t>(s.readBits(8));
    // No platform user list here: the owner record is only carried.
    ownerUserValue = static_cast<uint8_t>(s.readBits(3));
    inUse = s.readBool();
    reservedFlagH = s.readBool();
    mobileHudSetting = static_cast<uint8_t>(s.readBits(4));
    mobileHudFlag = s.readBool();
    for (int k = 0; k < kKeyBindings; ++k) {
        // A code above 260 takes that index's default key rather than 0; a negative key written as
        // its unsigned form, such as -1 as 0xFFFFFFFF, lands here too.
        keyBindings[k] = static_cast<int32_t>(ranged(s.readBits(32), kMaxKeyCode, static_cast<uint32_t>(kDefaultKeys[k])));
    }
    // The scales are not in the stream, so they are rebuilt from the volumes just read.
    updateVolumeScales();
}

void gaSaveGameChunkSettings::write(gaSaveBitStream& s) {
    // Every field below goes out in the order and bit width read takes it; a change on one side
    // must be made on the other.
    writeVersion(s);
    s.writeBool(reservedFlagA);
    s.writeBits(creationStamp, 32);
    // -1 becomes 0xFFFFFFFF and masks to 7, the value read turns back into -1.
    s.writeBits(static_cast<uint32_t>(reservedIndex) & 7u, 3);
    s.writeBool(rumbleEnabled);
    s.writeBool(controlPadStyle);
    s.writeBits(controllerConfig, 8);
    // Masks keep each value inside its bit width so nothing spills into the next field; a
    // cameraMode of 5 would be written as 1.
    s.writeBits(cameraMode & 3u, 2);
    s.writeBool(splitScreenVertical);
    s.writeBool(reservedFlagB);
    s.writeBool(reservedFlagC);
    s.writeBool(reservedFlagD);
    s.writeBool(imperialUnits);
    s.writeBool(subtitlesEnabled);
    s.writeBits(musicVolume, 8);
    s.writeBits(effectsVolume, 8);
    s.writeBits(voiceVolume, 8);
    s.writeBool(reservedFlagE);
    s.writeBool(reservedFlagF);
    for (uint8_t b : reservedText) s.writeBits(b, 8);
    for (uint8_t b : reservedShortText) s.writeBits(b, 8);
    for (int c = 0; c < kColours; ++c) {
        s.writeBits(static_cast<uint32_t>(chosenVehicle[c]), 32);
        for (int v = 0; v < kVehiclesPerColour; ++v) {
            s.writeBits(static_cast<uint32_t>(livery[c][v]), 32);
            s.writeBits(static_cast<uint32_t>(paintColour[c][v]), 32);
        }
    }
    s.writeBool(reservedFlagG);
    s.writeBits(static_cast<uint32_t>(ownerUserIndex), 32);
    for (uint8_t b : ownerUserId) s.writeBits(b, 8);
    s.writeBits(ownerUserValue & 7u, 3);
    s.writeBool(inUse);
    s.writeBool(reservedFlagH);
    s.writeBits(mobileHudSetting & 15u, 4);
    s.writeBool(mobileHudFlag);
    for (int32_t key : keyBindings) s.writeBits(static_cast<uint32_t>(key), 32);
}

void gaSaveGameChunkSettings::copyTo(gaSaveGameChunk* destination) {
    auto* d = dynamic_cast<gaSaveGameChunkSettings*>(destination);
    // A chunk of another type, or this chunk itself, is left untouched.
    if (!d || d == this) return;
    // Kept by the destination: creationStamp, reservedFlagB and the keys.
    uint32_t stamp = d->creationStamp;
    uint8_t flagB = d->reservedFlagB;
    int32_t keys[kKeyBindings];
    std::memcpy(keys, d->keyBindings, sizeof keys);

    d->reservedFlagA = reservedFlagA;
    d->reservedIndex = reservedIndex;
    d->rumbleEnabled = rumbleEnabled;
    d->controlPadStyle = controlPadStyle;
    d->controllerConfig = controllerConfig;
    d->cameraMode = cameraMode;
    d->splitScreenVertical = splitScreenVertical;
    d->reservedFlagC = reservedFlagC;
    d->reservedFlagD = reservedFlagD;
    d->imperialUnits = imperialUnits;
    d->subtitlesEnabled = subtitlesEnabled;
    d->musicVolume = musicVolume;
    d->effectsVolume = effectsVolume;
    d->voiceVolume = voiceVolume;
    d->reservedFlagE = reservedFlagE;
    d->reservedFlagF = reservedFlagF;
    std::memcpy(d->reservedText, reservedText, sizeof reservedText);
    std::memcpy(d->reservedShortText, reservedShortText, sizeof reservedShortText);
    std::memcpy(d->chosenVehicle, chosenVehicle, sizeof chosenVehicle);
    std::memcpy(d->livery, livery, sizeof livery);
    std::memcpy(d->paintColour, paintColour, sizeof paintColour);
    d->reservedFlagG = reservedFlagG;
    d->ownerUserIndex = ownerUserIndex;
    std::memcpy(d->ownerUserId, ownerUserId, sizeof ownerUserId);
    d->ownerUserValue = ownerUserValue;
    d->inUse = inUse;
    d->reservedFlagH = reservedFlagH;
    d->mobileHudSetting = mobileHudSetting;
    d->mobileHudFlag = mobileHudFlag;
    // The scales are copied as the source holds them, not recomputed from the copied volumes.
    d->musicVolumeScale = musicVolumeScale;
    d->effectsVolumeScale = effectsVolumeScale;
    d->voiceVolumeScale = voiceVolumeScale;

    d->creationStamp = stamp;
    d->reservedFlagB = flagB;
    std::memcpy(d->keyBindings, keys, sizeof keys);
    // The destination is marked dirty so its new options are saved; repaired is not copied.
    d->dirty = 1;
}
