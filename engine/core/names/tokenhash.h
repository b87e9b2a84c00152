// Normalising and hashing a name in one pass, for the token tables' index.
//
// A scan reads a text once: it finds its length, normalises each byte as a
// table's traits say (capitals lowered, backslashes turned into the
// separator) and hashes the normalised bytes. The normalised text is padded
// with zero bytes to the next multiple of 32 bytes beyond its length and read
// as little-endian 64-bit words w0, w1, ...; two CRC-32C lanes (the
// Castagnoli polynomial, starting from 0) take the words in turns of two (A:
// w0 w1, B: w2 w3, A: w4 w5, ...), so that they run side by side; the hash
// is the high 32 bits of ((A << 32) | B) times 2^64 / golden ratio, which
// spreads every bit of both lanes (CRC alone is linear, and names differing
// in a digit would differ in a few low bits only).
//
// Two paths give the same answers: the portable one, byte by byte with a
// table-driven CRC, and the fast one, which normalises 32 bytes at a time
// with SSE2 and uses the processor's CRC32 instruction when it has SSE4.2
// (checked once at run time; otherwise the table-driven CRC). The
// hash only places names in a table's index: it is never stored or compared
// with anything outside the running process.
#pragma once

#include <cstdint>

struct elTokenFold {
    bool lower = false;      // capitals A-Z become small letters
    bool mapBackslash = false;  // backslashes become `separator`
    char separator = '\\';
};

struct elTokenScan {
    uint32_t hash = 0;
    uint32_t length = 0;
};

// The normalised bytes are written to `folded` when the text is at most
// kTokenKeptBytes - 1 bytes long (the NUL and zero padding follow them up to
// the next multiple of 32), and `kept` tells whether they were.
constexpr uint32_t kTokenKeptBytes = 256;
struct alignas(16) elTokenFolded {
    unsigned char bytes[kTokenKeptBytes];
    bool kept = false;
};

elTokenScan elTokenScanText(const char* text, const elTokenFold& fold, elTokenFolded* folded);
// The fast scan made for one normalisation, for callers that scan many texts
// the same way; it must be called with that same fold.
using elTokenScanFunction = elTokenScan (*)(const char* text, const elTokenFold& fold, elTokenFolded* folded);
elTokenScanFunction elTokenScanFor(const elTokenFold& fold);
// The same, with the table-driven CRC when crcInstruction is false (as on a
// processor without SSE4.2).
elTokenScanFunction elTokenScanFor(const elTokenFold& fold, bool crcInstruction);
elTokenScan elTokenScanTextPortable(const char* text, const elTokenFold& fold, elTokenFolded* folded);

// CRC-32C of 64-bit words, by the table and (where the processor has it) by
// the instruction; the same value either way.
uint32_t elTokenCrcWordPortable(uint32_t crc, uint64_t word);
bool elTokenCrcHardware();
