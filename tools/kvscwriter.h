// Writer for ".kvsc" scene files, used for test fixtures and to turn the
// text scene sources under data/levels/ into the sample data set.
//
// writeKvsc lays out a type-name area (each type once), a string area (keys,
// names and texts, each once), a value area holding the multi-word values and
// the entity records. A fault other than none damages the written file in one
// way on purpose, for the reader's tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"

struct kvscProperty {
    enum Kind : int32_t { kNumber = 1, kText = 2, kValues = 3, kWord = 4 };
    int32_t kind = kNumber;
    std::string key;
    float number = 0.0f;          // kNumber
    std::string text;             // kText
    std::vector<float> values;    // kValues (vectors)
    uint32_t word = 0;            // kWord

    static kvscProperty makeNumber(std::string key, float v);
    static kvscProperty makeText(std::string key, std::string text);
    static kvscProperty makeValues(std::string key, std::vector<float> values);
    static kvscProperty makeWord(std::string key, uint32_t word);
};

struct kvscEntity {
    std::string type;
    std::string name;
    bool hasName = true;  // false writes a negative name offset
    elMatrix43 transform;
    std::vector<kvscProperty> properties;
};

struct kvscScene {
    std::vector<kvscEntity> entities;
};

enum class kvscFault {
    none,
    badMagic,             // first byte changed
    badVersion,           // version 2
    truncatedHeader,      // only 20 bytes
    shortFile,            // the last byte of the block missing
    dataSizeBeyondFile,   // dataSize 4 more than the bytes present
    areasPastBlock,       // string area offset beyond dataSize
    nameOffsetPastArea,   // first entity's name offset beyond the string area
    typeNameInStringArea, // first entity's type-name offset at the string area
    textWithoutNul,       // every NUL of the string area overwritten
    hugeEntityCount,      // entityCount 0x7fffffff
    hugePropertyCount,    // first entity's propertyCount 0x40000000
    recordPastBlock,      // last entity claims one property more than written
    valuePastBlock,       // first multi-word value's offset at the end of the block
};

std::vector<uint8_t> writeKvsc(const kvscScene& scene, kvscFault fault = kvscFault::none);

// Every fault mode, for tables of cases.
std::vector<kvscFault> allKvscFaults();
const char* kvscFaultName(kvscFault fault);

// Reads the text form of a scene:
//   # comment
//   entity <Type> [name]       starts an entity (without a name: no name)
//   position x y z             translation (default 0 0 0)
//   rows ax ay az bx by bz cx cy cz   axis rows (default identity)
//   yaw degrees                turns the axis rows about +Y
//   number <Key> <value>
//   text <Key> <rest of the line>
//   vector <Key> <v1> [v2 ...] (up to four values)
//   word <Key> <unsigned, decimal or 0x hex>
//   end                        closes the entity
// False with "line N: reason" on a malformed line.
bool parseKvscText(const std::string& text, kvscScene& out, std::string* error);
