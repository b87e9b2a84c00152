/*
 * Converts display settings between the 36-byte file layout and wsDisplaySettingsFile, and reads
 * or writes that file through an elSaveDevice. Decoding and encoding handle the same nine words in
 * the same order: width, height, flags, anisotropy, quality, the shadow scale's bits, then three
 * words carrying four per-view bytes each, lowest byte first. Reading deletes a file it cannot
 * use, and writing makes a too-short file again at full size.
 */
#include "platform/win/graphics/displaysettingsfile.h"

#include <cstring>

#include "engine/core/files/savedevice.h"

namespace {

// The byte order comes from the file, not the host: bytes {0x00, 0x05, 0, 0} give 1280 on any
// machine.
uint32_t readSettingsWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

bool decodeDisplaySettings(const uint8_t* data, size_t size, wsDisplaySettingsFile& out) {
    if (!data || size < wsDisplaySettingsFile::fileSize) return false;
    uint32_t width = readSettingsWord(data);
    uint32_t height = readSettingsWord(data + 4);
    // Both size words are checked before anything is stored, so a rejected file leaves every field
    // of `out` unchanged.
    if (width > wsDisplaySettingsFile::maxDimension || height > wsDisplaySettingsFile::maxDimension) return false;
    // No window or back buffer can be made at a size of 0; such a file would
    // stop every start-up, so it counts as damaged too.
    if (width == 0 || height == 0) return false;
    out.width = width;
    out.height = height;
    out.flags = readSettingsWord(data + 8);
    out.maxAnisotropy = readSettingsWord(data + 12);
    out.postEffectQuality = static_cast<int32_t>(readSettingsWord(data + 16));
    uint32_t scaleBits = readSettingsWord(data + 20);
    // The raw bits go straight into the float with no range check here; readDisplaySettings
    // filters out non-finite and non-positive scales.
    std::memcpy(&out.shadowScale, &scaleBits, sizeof(float));
    for (int word = 0; word < 3; ++word) {
        uint32_t packed = readSettingsWord(data + 24 + 4 * word);
        // Byte i of word w is view 4w + i: view 9 is byte 1 of word 2, at file offset 33.
        for (int i = 0; i < 4; ++i) out.perViewSettings[word * 4 + i] = uint8_t(packed >> (8 * i));
    }
    return true;
}

void encodeDisplaySettings(const wsDisplaySettingsFile& in, uint8_t out[wsDisplaySettingsFile::fileSize]) {
    writeWord(out, in.width);
    writeWord(out + 4, in.height);
    writeWord(out + 8, in.flags);
    writeWord(out + 12, in.maxAnisotropy);
    writeWord(out + 16, static_cast<uint32_t>(in.postEffectQuality));
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &in.shadowScale, sizeof(float));
    writeWord(out + 20, scaleBits);
    for (int word = 0; word < 3; ++word) {
        uint32_t packed = 0;
        for (int i = 0; i < 4; ++i) packed |= uint32_t(in.perViewSettings[word * 4 + i]) << (8 * i);
        writeWord(out + 24 + 4 * word, packed);
    }
}

wsDisplaySettingsRead readDisplaySettingsFile(elSaveDevice& saveDevice, wsDisplaySettingsFile& out) {
    const char* name = wsDisplaySettingsFile::fileName;
    if (!saveDevice.open(name, elSaveDevice::modeRead)) return wsDisplaySettingsRead::missing;
    uint8_t bytes[wsDisplaySettingsFile::fileSize] = {};
    uint32_t got = 0;
    bool ok = saveDevice.read(0, bytes, sizeof(bytes), got);
    saveDevice.close();
    // A read error, fewer than 36 bytes, or an out-of-range size all count as damaged. Removing
    // the file lets the next write create it fresh.
    if (!ok || got < sizeof(bytes) || !decodeDisplaySettings(bytes, got, out)) {
        saveDevice.remove(name);
        return wsDisplaySettingsRead::damaged;
    }
    return wsDisplaySettingsRead::loaded;
}

bool writeDisplaySettingsFile(elSaveDevice& saveDevice, const wsDisplaySettingsFile& in) {
    const char* name = wsDisplaySettingsFile::fileName;
    // A missing file is created at its full 36 bytes before it can be opened for writing.
    if (!saveDevice.exists(name) && !saveDevice.create(name, wsDisplaySettingsFile::fileSize)) return false;
    if (!saveDevice.open(name, elSaveDevice::modeReadWrite)) return false;
    // A file left shorter than 36 bytes (kept when the start-up read was
    // skipped) would refuse every write; it is made again at full size.
    if (saveDevice.getSize() < wsDisplaySettingsFile::fileSize) {
        saveDevice.close();
        if (!saveDevice.create(name, wsDisplaySettingsFile::fileSize)) return false;
        if (!saveDevice.open(name, elSaveDevice::modeReadWrite)) return false;
    }
    uint8_t bytes[wsDisplaySettingsFile::fileSize];
    encodeDisplaySettings(in, bytes);
    bool ok = saveDevice.write(0, bytes, sizeof(bytes));
    // The write reaches the file only when the device commits it at close.
    bool committed = saveDevice.close();
    // Both the write and the commit at close must succeed; a write that was accepted but not
    // committed still reports failure.
    return ok && committed;
}
