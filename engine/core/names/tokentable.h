// The table behind one kind of interned name.
//
// Token indices are handed out from a sparse index; the live entries sit
// packed in dense slots 0..count-1, each holding its text's arena offset and
// its use count. A removed entry's index is reused first (stack of free
// indices); the last live entry moves into the hole, and its text is copied
// to a new arena block, so text pointers of a kind may move whenever another
// name of that kind goes away.
//
// Lookups are exact byte comparisons of normalised texts; a hash index kept
// beside the entries finds them without scanning the whole kind.
//
// Used on the main game thread only; no locks.
#pragma once

#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/tokenhash.h"

#include <cstdint>
#include <string>
#include <vector>

class elTokenTextArena;

struct elTokenTraits {
    bool caseSensitive = false;
    bool mapBackslash = true;
    char separator = '\\';
};

class elTokenTable {
public:
    struct Entry {
        uint32_t textOffset = 0;
        int32_t useCount = 0;
    };

    elTokenTable(const elTokenTraits& traits, const char* debugName, elTokenTextArena* arena = nullptr);
    ~elTokenTable();
    elTokenTable(const elTokenTable&) = delete;
    elTokenTable& operator=(const elTokenTable&) = delete;

    // A copy of text with capitals A-Z lowered (unless case-sensitive) and
    // backslashes turned into the separator (when mapped).
    std::string normalise(const char* text) const;

    // Token index of the live entry with exactly this normalised text, or -1.
    int32_t find(const char* normalised) const;

    // Token index of the live entry whose text equals this text once
    // normalised, or -1. Folds case and maps the separator on the fly, in one
    // pass, without making a copy.
    int32_t findText(const char* text) const;

    // Adds a new entry with use count 0 and returns its token index. Slots
    // and indices are 16-bit: a kind that already holds kMaxLive names adds
    // nothing and returns -1 (the none token) rather than overflow them.
    int32_t addEntry(const char* normalised);

    static constexpr int16_t kMaxLive = 32767;

    // Removes the entry of a token index (its last use has gone).
    void removeEntry(int32_t index);

    // The CRC form the lookups hash with: the processor's instruction (the
    // default where it has one) or the table. The hashes are the same, so the
    // form may change at any time; for checks of the two.
    void useCrcInstruction(bool on);

    // Reserves room for n elements in each of the four index vectors.
    void reserve(uint32_t n);

    // When no name is live, empties the vectors (keeping their room) and
    // starts handing out indices from 0 again; otherwise nothing.
    void resetIfEmpty();

    // The entry of a live token index. An index outside the vectors is a
    // programming error reported as std::out_of_range.
    Entry& entry(int32_t index);
    const Entry& entry(int32_t index) const;

    const char* text(int32_t index) const;

    // Takes and drops one use of a token index; the last drop removes it.
    void addUse(int32_t index);
    void releaseUse(int32_t index);

    int16_t count() const { return m_count; }
    int16_t highWater() const { return m_highWater; }
    int16_t nextIndex() const { return m_nextIndex; }
    const char* debugName() const { return m_debugName.c_str(); }
    const elTokenTraits& traits() const { return m_normTraits; }
    elTokenTextArena& arena() const { return *m_arena; }

    // Dense slot of a token index, and token index of a dense slot.
    int16_t slotOf(int32_t index) const;
    int16_t tokenAt(int32_t slot) const;

    uint32_t sparseSize() const { return m_sparse.size(); }
    uint32_t denseSize() const { return m_denseToToken.size(); }
    uint32_t freeIndexCount() const { return m_freeIndices.size(); }
    uint32_t sparseCapacity() const { return m_sparse.capacity(); }

private:
    static int16_t checkedAt(const vectorfast<int16_t>& v, int32_t i);

    // Hash index over the live entries' texts (open addressing, linear
    // probing; token -1 marks an empty slot). A slot is eight bytes, eight to
    // a 64-byte line, with the slots aligned to lines, so that a probe mostly
    // reads one line; it keeps the text's hash and the granule of its arena
    // block beside the token index, so that only a matching hash reads a text.
    // Texts are scanned (normalised and hashed) by elTokenScanText.
    struct Key {
        uint32_t hash;
        uint32_t length;
    };
    Key keyOfStored(const char* normalised) const;
    // The entry whose stored text equals the text, byte for byte or (with
    // fold) once the text is normalised.
    int32_t lookup(const char* text, bool fold) const;
    // The same, with names shorter than 32 bytes scanned, hashed and
    // compared inline (the scan for a fold made by elTokenScanFor, here
    // for one normalisation and one CRC form); longer names go to lookup.
    template <bool Instruction, bool Lower, bool Map>
    int32_t lookupInline(const char* text, bool fold) const;
    using LookupFunction = int32_t (elTokenTable::*)(const char* text, bool fold) const;
    static LookupFunction lookupFor(const elTokenFold& fold, bool crcInstruction);
    bool sameText(const char* text, uint32_t length, const elTokenFolded& folded, bool fold, const char* stored) const;
    void indexInsert(int32_t token, const Key& key, uint32_t textOffset);
    void indexRemove(int32_t token, const Key& key);
    void indexMoveText(int32_t token, const Key& key, uint32_t textOffset);
    void indexRebuild(uint32_t slots);
    void indexClear();

    elTokenTraits m_traits;
    vectorfast<int16_t> m_sparse;
    vectorfast<int16_t> m_denseToToken;
    vectorfast<int16_t> m_freeIndices;
    vectorfast<Entry> m_entries;
    int16_t m_count = 0;
    int16_t m_highWater = 0;
    int16_t m_nextIndex = 0;
    std::string m_debugName;
    elTokenTraits m_normTraits;

    elTokenTextArena* m_arena;
    elTokenFold m_fold;
    elTokenScanFunction m_scanFolded = nullptr;  // scans texts normalised by m_fold
    elTokenScanFunction m_scanStored = nullptr;  // scans texts taken as they are
    LookupFunction m_lookupFolded = nullptr;
    LookupFunction m_lookupStored = nullptr;
    // The usual cases, called without the indirection: the CRC instruction
    // and a fold that lowers capitals or changes nothing.
    bool m_inlineLowered = false;
    bool m_inlineAsIs = false;
    struct IndexSlot {
        uint32_t hash;
        uint16_t granule;  // the text's arena offset / 8, kept as the entry moves
        int16_t token;
    };
    std::vector<IndexSlot> m_indexStore;  // the slots, with room to align them
    IndexSlot* m_index = nullptr;
    uint32_t m_indexSize = 0;  // slots, a power of two (0 before the first name)
    uint32_t m_indexUsed = 0;
};
