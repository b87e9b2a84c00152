/*
 * Owns the four save chunks in fixed slots (settings, progression, stats, high scores) and a
 * backup chunk of each type at the same index. layOut gives each slot a file, its chunk's file
 * name or save.bin, and an offset, packing a file's chunks one after another in aligned regions;
 * load and save then read and write each chunk at that offset. load treats a wrong-sized file or a
 * failed decode as damage and resets the whole profile, while a file that exists but cannot be
 * read is reported and left alone. save writes only enabled, dirty chunks and clears their dirty
 * flags once the file is closed. backupCurrentProfile and restoreFromBackup copy slot by slot
 * through copyTo.
 */
#include "game/save/savegame.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/core/files/savedevice.h"
#include "engine/core/math/checkvalue.h"
#include "engine/core/singleton.h"
#include "game/save/progression.h"
#include "game/save/unlockmanager.h"

namespace {

const char* const kSaveFileName = "save.bin";

uint32_t itemCountNow() {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    return unlocks ? static_cast<uint32_t>(unlocks->items.size()) : 0;
}

uint32_t eventCountNow() {
    gaProgression* progression = gaProgression::instance();
    // A missing table or a count of 0 or less gives 0.
    return progression && progression->eventCount > 0 ? static_cast<uint32_t>(progression->eventCount) : 0;
}

// Rounds up to a multiple: roundUp(424, 64) is (487 / 64) * 64 = 7 * 64 = 448.
uint32_t roundUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

gaSaveGame::gaSaveGame() : gaSaveGame(itemCountNow(), eventCountNow()) {}

gaSaveGame::gaSaveGame(uint32_t itemCount, uint32_t eventCount) {
    if (elSaveDevice* d = device()) d->initialisePlatform();
    // backupChunks follows the slot order, so backup and restore pair chunks by index.
    backupChunks[0] = std::make_unique<gaSaveGameChunkSettings>();
    backupChunks[1] = std::make_unique<gaSaveGameChunkProgression>(itemCount, eventCount);
    backupChunks[2] = std::make_unique<gaSaveGameChunkStats>();
    backupChunks[3] = std::make_unique<gaSaveGameChunkHighScores>();
    // Progression lives on the heap because its size depends on the item and event counts;
    // sizeEvents replaces it.
    progression = std::make_unique<gaSaveGameChunkProgression>(itemCount, eventCount);
    slots[0].chunk = &settings;
    slots[1].chunk = progression.get();
    slots[2].chunk = &stats;
    slots[3].chunk = &highScores;
    // Each chunk starts from its defaults before the layout is worked out.
    for (Slot& slot : slots) slot.chunk->reset();
    layOut();
}

void gaSaveGame::sizeEvents(uint32_t count) {
    uint32_t items = progression->getItemCount();
    // The item count is kept while the event count changes, and the backup is rebuilt to the same
    // counts so copyTo between them lines up.
    progression = std::make_unique<gaSaveGameChunkProgression>(items, count);
    backupChunks[1] = std::make_unique<gaSaveGameChunkProgression>(items, count);
    slots[1].chunk = progression.get();
    // Slot{slot.chunk} keeps the chunk and returns the other slot fields to their defaults; with
    // fileCount at 0 layOut builds the file table again, as the progression buffer size may have
    // changed.
    for (Slot& slot : slots) slot = Slot{slot.chunk};
    fileCount = 0;
    layOut();
}

int32_t sumEventGradePoints(const gaSaveGameChunkProgression& progression) {
    return progression.sumEventGradePoints();
}

elSaveDevice* gaSaveGame::device() { return elSingleton<elSaveDevice>::instance(); }

void gaSaveGame::layOut() {
    for (Slot& slot : slots) {
        const char* name = slot.chunk->getFileName();
        if (!name) name = kSaveFileName;
        int32_t index = -1;
        // Names match case-insensitively, so chunks naming the same file share it.
        for (int32_t f = 0; f < fileCount && index < 0; ++f)
            if (strcasecmp(fileNames[f], name) == 0) index = f;
        if (index < 0) {
            // When the table is full a chunk with a new name is skipped and keeps its previous
            // file index and offset.
            if (fileCount >= kMaxFiles) continue;
            index = fileCount++;
            // At most the buffer less one byte is copied and the end is terminated, so a long name
            // is cut.
            std::strncpy(fileNames[index], name, sizeof fileNames[index] - 1);
            fileNames[index][sizeof fileNames[index] - 1] = 0;
            fileSizes[index] = 0;
        }
        slot.fileIndex = index;
        // Each chunk starts where the file's running size stands; with an alignment of 64, chunks
        // of 424 and 300 bytes and no tail lie at 0 and 448, and the file grows to 448 + 320 =
        // 768.
        slot.fileOffset = fileSizes[index];
        fileSizes[index] += roundUp(slot.chunk->getBufferSize() + slot.chunk->getTailSize(), kRegionAlignment);
    }
}

uint32_t gaSaveGame::getFileSize(const char* name) const {
    for (int32_t f = 0; f < fileCount; ++f)
        if (name && strcasecmp(fileNames[f], name) == 0) return fileSizes[f];
    return 0;
}

// The profile argument is ignored; every chunk returns to its defaults.
void gaSaveGame::resetProfile(int32_t) {
    for (Slot& slot : slots) slot.chunk->reset();
}

bool gaSaveGame::load() {
    elSaveDevice* d = device();
    // loaded is set even when there is no device and the call fails.
    loaded = 1;
    // Each load judges the file afresh.
    damaged = 0;
    unreadable = 0;
    readFailure.clear();
    if (!d) return false;
    // What stands at the name but cannot be read is the player's file all the
    // same: it is told, never taken for a missing or a damaged one.
    auto cannotRead = [&](const char* name, const std::string& why) {
        unreadable = 1;
        damaged = 0;
        readFailure = why.empty() ? std::string(name) + ": the file could not be read" : why;
        return false;
    };
    auto deviceFailure = [&]() -> std::string {
        elSaveDevicePC* pc = d->getPCInterface();
        return pc && pc->getLastFailure() ? pc->getLastFailure() : "";
    };
    // result turns false on damage, a short read or a failed close, but the loop goes on so the
    // remaining chunks still load.
    bool result = true;
    std::vector<uint8_t> buffer;
    for (int32_t f = 0; f < fileCount; ++f) {
        bool opened = false;
        bool wholeSize = true;
        for (Slot& slot : slots) {
            if (slot.fileIndex != f) continue;
            gaSaveGameChunk& chunk = *slot.chunk;
            if (!opened) {
                // The file is opened at its first chunk; when it is absent, opened stays false and
                // the next chunk of the same file tries again.
                if (!d->open(fileNames[f], elSaveDevice::modeRead)) {
                    std::string why;
                    // Only a file the device reports as absent counts as missing; any other state
                    // is the unreadable case.
                    if (d->lookUp(fileNames[f], &why) != elSaveFileState::absent) {
                        if (why.empty()) why = deviceFailure();
                        return cannotRead(fileNames[f], why);
                    }
                    // A chunk that may not create its file fails the load; otherwise it takes its
                    // defaults and is dirty, so save writes it.
                    if (!chunk.mayCreateFile()) return false;
                    chunk.reset();
                    chunk.dirty = 1;
                    continue;
                }
                opened = true;
                // A file of another size was made for other tables or was cut
                // or grown: its chunks cannot be trusted where they lie.
                if (d->getSize() != fileSizes[f]) {
                    // With wholeSize false, short reads are let through below, and damaged turns
                    // every later decode into a reset.
                    wholeSize = false;
                    damaged = 1;
                    result = false;
                }
            }
            uint32_t size = chunk.getBufferSize();
            buffer.assign(size, 0);
            uint32_t got = 0;
            if (!d->read(slot.fileOffset, buffer.data(), size, got)) {
                const std::string why = deviceFailure();
                d->close();
                return cannotRead(fileNames[f], why);
            }
            // A file of the layout's size holds every buffer whole: fewer
            // bytes is a failed read, not a damaged file.
            if (got < size && wholeSize) {
                d->close();
                return cannotRead(fileNames[f], std::string(fileNames[f]) + ": only " + std::to_string(got) + " of " +
                                                    std::to_string(size) + " bytes could be read at offset " +
                                                    std::to_string(slot.fileOffset));
            }
            // In a file of the wrong size a short read only marks the load failed; the chunk is
            // then reset below because damaged is set.
            if (got < size) result = false;
            uint32_t encoded = 0;
            // Once damaged is set, in this file or an earlier one, every remaining chunk is reset
            // instead of decoded; a decoded chunk's size is kept in encodedSize.
            if (!damaged && gaDecodeChunk(chunk, buffer.data(), got, &encoded)) {
                slot.encodedSize = encoded;
            } else {
                chunk.reset();
                chunk.dirty = 1;
                damaged = 1;
                result = false;
            }
        }
        if (opened && !d->close()) result = false;
    }
    // A damaged load discards the chunks that did decode as well, so no profile is left part
    // loaded and part default.
    if (damaged) resetProfile(currentProfile);
    return result;
}

bool gaSaveGame::save() {
    // While saving is suspended nothing is written and the call reports success; isDirty reports
    // false to match.
    if (savingSuspended) return true;
    elSaveDevice* d = device();
    if (!d) return false;
    std::vector<uint8_t> buffer;
    for (int32_t f = 0; f < fileCount; ++f) {
        bool wanted = false;
        for (Slot& slot : slots)
            if (slot.fileIndex == f && slot.chunk->enabled && slot.chunk->dirty) wanted = true;
        if (!wanted) continue;
        if (!d->open(fileNames[f], elSaveDevice::modeReadWrite)) {
            gaSaveGameChunk* owner = nullptr;
            for (Slot& slot : slots)
                if (slot.fileIndex == f && !owner) owner = slot.chunk;
            if (!owner || !owner->getFileName() || !owner->mayCreateFile()) return false;
            if (!d->create(fileNames[f], fileSizes[f]) || !d->open(fileNames[f], elSaveDevice::modeReadWrite))
                return false;
        }
        // A file of the wrong size would refuse writes or keep a foreign tail:
        // it is made again at the layout's size and every chunk written.
        if (d->getSize() != fileSizes[f]) {
            d->close();
            if (!d->create(fileNames[f], fileSizes[f]) || !d->open(fileNames[f], elSaveDevice::modeReadWrite))
                return false;
            for (Slot& slot : slots)
                if (slot.fileIndex == f) slot.chunk->dirty = 1;
        }
        // The chunks written to this file, which lose their dirty flag only after close succeeds.
        gaSaveGameChunk* written[kChunkCount] = {};
        int writtenCount = 0;
        for (Slot& slot : slots) {
            gaSaveGameChunk& chunk = *slot.chunk;
            if (slot.fileIndex != f || !chunk.enabled || !chunk.dirty) continue;
            uint32_t length = gaEncodeChunk(chunk, buffer);
            // A zero length from gaEncodeChunk counts as failure; any failure ends the save,
            // leaving later files unwritten and their chunks dirty.
            if (length == 0 || !d->write(slot.fileOffset, buffer.data(), length)) {
                d->close();
                return false;
            }
            // Tail data lies right after the chunk's buffer region, where readChunkTail reads it.
            if (chunk.hasTailData() && !chunk.writeTailData(slot.fileOffset + chunk.getBufferSize())) {
                d->close();
                return false;
            }
            slot.encodedSize = length;
            written[writtenCount++] = &chunk;
        }
        // Clean only once the file holds the chunks: a failed commit keeps
        // them dirty, so the next save tries again.
        if (!d->close()) return false;
        for (int i = 0; i < writtenCount; ++i) written[i]->dirty = 0;
    }
    return true;
}

bool gaSaveGame::deleteFiles() {
    if (elSaveDevice* d = device())
        for (int32_t f = 0; f < fileCount; ++f) d->remove(fileNames[f]);
    return true;
}

bool gaSaveGame::readChunkTail(gaSaveGameChunk* chunk) {
    // A chunk in no slot has nothing to read and gives true.
    for (Slot& slot : slots) {
        if (slot.chunk != chunk) continue;
        elSaveDevice* d = device();
        if (!d || !d->open(fileNames[slot.fileIndex], elSaveDevice::modeRead)) return false;
        chunk->readTailData(slot.fileOffset + chunk->getBufferSize());
        return d->close();
    }
    return true;
}

bool gaSaveGame::isDirty() const {
    if (savingSuspended) return false;
    for (const Slot& slot : slots)
        if (slot.chunk->enabled && slot.chunk->dirty) return true;
    return false;
}

void gaSaveGame::backupCurrentProfile() {
    // copyTo checks the destination's type, so a pair of different types copies nothing.
    for (int i = 0; i < kChunkCount; ++i) slots[i].chunk->copyTo(backupChunks[i].get());
}

void gaSaveGame::restoreFromBackup() {
    for (int i = 0; i < kChunkCount; ++i)
        if (backupChunks[i]) backupChunks[i]->copyTo(slots[i].chunk);
}

const uint8_t* gaSaveGame::getOwnGhost(gaSaveGameChunk* ghostChunk, uint32_t* length) {
    if (length) *length = 0;
    auto* ghost = dynamic_cast<gaSaveGameGhostChunk*>(ghostChunk);
    if (!ghost) return nullptr;
    // -1 marks the ghost unusable until every check below passes.
    ghost->ghostState = -1;
    if (!readChunkTail(ghost)) return nullptr;
    // The stored length is file data: the check value, the word and the frames
    // must all lie inside the tail the chunk reserves and the bytes it read.
    constexpr uint64_t kCheckBytes = 4;
    constexpr uint64_t kWordBytes = 4;
    // 64-bit sums keep a large stored length from wrapping past the checks: a length of 100 needs
    // 4 + 4 + 100 = 108 bytes in both the reserved tail and the bytes read.
    const uint64_t covered = kWordBytes + uint64_t(ghost->ghostLength);
    if (kCheckBytes + covered > ghost->getTailSize() || kCheckBytes + covered > ghost->tail.size()) return nullptr;
    const uint8_t* bytes = ghost->tail.data();
    // The check value is the first four bytes, little-endian, and covers the word and the frames
    // after it.
    const uint32_t stored = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24;
    if (computeCheckValue(bytes + kCheckBytes, size_t(covered)) != stored) return nullptr;
    ghost->ghostState = 0;
    if (length) *length = ghost->ghostLength;
    // The frames start after the check value and the word; the pointer is into the chunk's tail
    // and holds while that tail is unchanged.
    return bytes + kCheckBytes + kWordBytes;
}

int32_t gaSaveGame::getTokenBalance(const gaSaveGameChunkProgression* progressionChunk) const {
    int32_t collected = progressionChunk ? static_cast<int32_t>(progressionChunk->countCollectedTokens()) : 0;
    float spent = stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value;
    // Spent tokens count only above 0 and below 2147483647, truncated: 12 collected and 5.7 spent
    // give 7; with a null chunk the balance is the negative of the spent count.
    int32_t spentWhole = spent > 0.0f && spent < 2147483647.0f ? static_cast<int32_t>(spent) : 0;
    return collected - spentWhole;
}
