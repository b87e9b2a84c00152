// Reader of one group text file "strings/<group>/<language>.str" (little-endian): two
// words not interpreted, then one record per token of the group in blob order, each a
// length and that many bytes of text without a terminator.
#pragma once
#include <cstdint>

class elFile;

// Reads up to maxRecords records into buffer (bufferSize bytes), each text followed by
// a 0, and calls onText(record, text) for each. Reading stops at the first short read,
// at a text that would pass the buffer's end, or after maxRecords records; earlier
// texts stay, bytes of a cut text are cleared. Returns the records read.
template <class OnText>
uint32_t readStringGroupFile(elFile& file, char* buffer, uint32_t bufferSize, uint32_t maxRecords, OnText&& onText);

// Reads one record's text at `write`; false (and nothing stored) when the file is short
// or the text and its 0 would not fit in the buffer.
bool readStringGroupRecord(elFile& file, char* buffer, uint32_t bufferSize, uint32_t& write);
bool readStringGroupHeader(elFile& file);

template <class OnText>
uint32_t readStringGroupFile(elFile& file, char* buffer, uint32_t bufferSize, uint32_t maxRecords, OnText&& onText) {
    if (!readStringGroupHeader(file)) return 0;
    uint32_t write = 0;
    uint32_t record = 0;
    for (; record < maxRecords; ++record) {
        const uint32_t at = write;
        if (!readStringGroupRecord(file, buffer, bufferSize, write)) break;
        onText(record, buffer + at);
    }
    return record;
}
