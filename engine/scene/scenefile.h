// Reader of ".kvsc" scene files: a 32-byte little-endian header, then a data
// block of `dataSize` bytes holding, in order, the type-name area, the string
// area, two further areas (the first begins the value area of multi-word
// property values) and the entity records.
//
// Header (file offsets): 0 magic (the bytes "CSVK", i.e. 'K','V','S','C' with
// K the most significant byte of a little-endian word), 4 version (1),
// 8 stringAreaOffset, 12 stringAreaSize, 16 areaSizeA, 20 areaSizeB,
// 24 dataSize, 28 entityCount. Offsets below are inside the data block.
//
// Entity record (60 + 8 x propertyCount bytes, records back to back):
// 0 nameOffset (i32, string area; negative = no name), 4 typeNameOffset (i32,
// type-name area), 8 position (3 floats), 20/32/44 the three axis rows,
// 56 propertyCount (u32), then {keyWord, valueWord} per property. The top two
// bits of keyWord give the kind (00 number, 01 text, 10 multi-word value,
// 11 raw word: kinds 1..4), its low 30 bits the key's string-area offset.
// For texts and multi-word values valueWord is a float offset (string area or
// value area) turned into an integer by adding 0.5 and truncating.
//
// The whole file is checked before anything is handed out: every area, record,
// text and value must lie inside the block, every text must end inside its
// area, and counts may not promise more bytes than remain. A file failing any
// check is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/defaultinitallocator.h"
#include "engine/scene/scenepropertylist.h"

constexpr uint32_t kSceneFileMagic = 0x4B565343u;  // 'K' 'V' 'S' 'C', K highest
constexpr uint32_t kSceneFileVersion = 1;
constexpr uint32_t kSceneHeaderSize = 32;
constexpr uint32_t kSceneRecordSize = 60;
constexpr uint32_t kScenePropertySize = 8;
// Larger data blocks are refused without allocating.
constexpr uint32_t kSceneMaxDataSize = 256u << 20;
// A multi-word value is read as up to four floats; all of them must lie in the
// data block.
constexpr uint32_t kSceneMaxValueBytes = 16;

struct elSceneFileHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t stringAreaOffset = 0;
    uint32_t stringAreaSize = 0;
    uint32_t areaSizeA = 0;
    uint32_t areaSizeB = 0;
    uint32_t dataSize = 0;
    uint32_t entityCount = 0;
};

// A data block's bytes; sized without clearing, as the file is read over them.
using elSceneBlock = std::vector<uint8_t, elDefaultInitAllocator<uint8_t>>;

// One entity of a decoded file; texts point into the data block.
struct elSceneFileEntity {
    const char* typeName = nullptr;
    const char* name = nullptr;  // "" when the entity has no name
    elMatrix43 transform;
    uint32_t firstProperty = 0;  // offset in `block` of the entity's first {keyWord, valueWord}
    uint32_t propertyCount = 0;
};

// A decoded scene file. Pointers refer into `block`, which must outlive them
// (moving the contents keeps them valid).
struct elSceneFileContents {
    elSceneFileHeader header;
    elSceneBlock block;
    std::vector<elSceneFileEntity> entities;
    std::vector<elScenePropertyEntry> properties;

    // Fills `list` with the properties of entity `index`, in file order.
    void propertiesOf(size_t index, elScenePropertyList& list) const;
};

// Decodes the 32 header bytes (little-endian).
elSceneFileHeader decodeSceneHeader(const uint8_t* bytes);

// Checks magic, version and the data size against the bytes available after
// the header (`available`) and the cap. False with a reason otherwise.
bool checkSceneHeader(const elSceneFileHeader& header, uint64_t available, std::string* error);

// Decodes and checks the data block of a header already checked. `out.block`
// takes the bytes. False with a reason, and `out` emptied, on any fault.
bool decodeSceneBlock(const elSceneFileHeader& header, elSceneBlock block, elSceneFileContents& out,
                      std::string* error);

// A whole scene file in memory.
bool parseSceneFile(const uint8_t* data, size_t size, elSceneFileContents& out, std::string* error);

// A scene file read through the engine's file manager (synchronously). False
// when there is no file manager, the file is missing or unopenable, a read
// comes up short or the contents fail a check.
bool readSceneFile(const char* path, elSceneFileContents& out, std::string* error);
