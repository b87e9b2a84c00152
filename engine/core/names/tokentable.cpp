/*
 * Keeps one kind's live names in four structures kept in step by addEntry and removeEntry: entries
 * packed in dense slots (text block in the arena, use count), a sparse map from token index to
 * slot and its reverse, a list of freed indices, and an open-addressed hash index of hash, text
 * granule and token. Lookups hash the text with the same scan that filled the index, then confirm
 * by comparing bytes with the stored text. useCrcInstruction, called by the constructor, chooses
 * the scan and lookup functions.
 */
#include "engine/core/names/tokentable.h"

#include "engine/core/names/tokenscan.h"
#include "engine/core/names/tokentextarena.h"

#include <cstring>
#include <stdexcept>


// Without an arena the process-wide one is used; m_fold lowers capitals exactly when the kind is
// not case sensitive.
elTokenTable::elTokenTable(const elTokenTraits& traits, const char* debugName, elTokenTextArena* arena)
    : m_traits(traits)
    , m_debugName(debugName ? debugName : "")
    , m_normTraits(traits)
    , m_arena(arena ? arena : &elTokenTextArena::instance())
    , m_fold{!traits.caseSensitive, traits.mapBackslash, traits.separator}
{
    useCrcInstruction(true);
}

// The CRC instruction is used only when asked for and present. The stored-text variants use an
// empty fold, since stored texts are already normalised. The inline flags let find and findText
// call one lookupInline instance directly.
void elTokenTable::useCrcInstruction(bool on)
{
    const bool instruction = on && elTokenCrcHardware();
    m_scanFolded = elTokenScanFor(m_fold, instruction);
    m_scanStored = elTokenScanFor(elTokenFold{}, instruction);
    m_lookupFolded = lookupFor(m_fold, instruction);
    m_lookupStored = lookupFor(elTokenFold{}, instruction);
#ifdef EL_TOKEN_SSE2
    const bool map = m_fold.mapBackslash && m_fold.separator != '\\';
    m_inlineLowered = instruction && m_fold.lower && !map;
    m_inlineAsIs = instruction;
#endif
}

elTokenTable::~elTokenTable()
{
    for (Entry& e : m_entries)
        m_arena->release(e.textOffset);
}

// Makes the text addEntry stores; it must produce the same bytes as the scan's fold, or a stored
// name would never match its own lookups.
std::string elTokenTable::normalise(const char* text) const
{
    std::string out(text ? text : "");
    for (char& c : out) {
        if (!m_normTraits.caseSensitive && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (m_normTraits.mapBackslash && c == '\\')
            c = m_normTraits.separator;
    }
    return out;
}

int16_t elTokenTable::checkedAt(const vectorfast<int16_t>& v, int32_t i)
{
    if (i < 0 || static_cast<uint32_t>(i) >= v.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return v[static_cast<uint32_t>(i)];
}

int16_t elTokenTable::slotOf(int32_t index) const { return checkedAt(m_sparse, index); }

int16_t elTokenTable::tokenAt(int32_t slot) const { return checkedAt(m_denseToToken, slot); }

elTokenTable::Entry& elTokenTable::entry(int32_t index)
{
    const int16_t slot = slotOf(index);
    if (slot < 0 || static_cast<uint32_t>(slot) >= m_entries.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_entries[static_cast<uint32_t>(slot)];
}

const elTokenTable::Entry& elTokenTable::entry(int32_t index) const
{
    return const_cast<elTokenTable*>(this)->entry(index);
}

const char* elTokenTable::text(int32_t index) const { return m_arena->text(entry(index).textOffset); }

void elTokenTable::addUse(int32_t index) { ++entry(index).useCount; }

// At zero uses the entry goes, and removeEntry may move another entry into its slot.
void elTokenTable::releaseUse(int32_t index)
{
    Entry& e = entry(index);
    if (--e.useCount <= 0)
        removeEntry(index);
}

// Hashing an already normalised text with no fold gives the same hash the folded scan gives for
// any text that normalises to it, so the index is filled and searched with one hash.
elTokenTable::Key elTokenTable::keyOfStored(const char* normalised) const
{
    const elTokenScan scan = m_scanStored(normalised, elTokenFold{}, nullptr);
    return Key{scan.hash, scan.length};
}

// Compares text and NUL with a stored text: sixteen kept folded bytes at a time when the scan kept
// them, else byte by byte, folding the raw text again when fold is set.
inline bool elTokenTable::sameText(const char* text, uint32_t length, const elTokenFolded& folded, bool fold,
                                   const char* stored) const
{
    if (folded.kept) {
        // Sixteen bytes at a time, the NUL included; the arena keeps room
        // past its last block for reads of whole chunks.
        for (uint32_t at = 0; at <= length; at += 16) {
            const uint32_t n = length + 1 - at < 16 ? length + 1 - at : 16;
#ifdef EL_TOKEN_SSE2
            const __m128i mine = _mm_load_si128(reinterpret_cast<const __m128i*>(folded.bytes + at));
            const __m128i theirs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + at));
            const uint32_t differ = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(mine, theirs))) & 0xFFFFu;
            // (2 << (n - 1)) - 1 sets the low n bits: for length 20, n is 16 at offset 0 and 5 at
            // offset 16, so bytes past the NUL are ignored.
            if (differ & ((2u << (n - 1)) - 1))
                return false;
#else
            if (std::memcmp(folded.bytes + at, stored + at, n) != 0)
                return false;
#endif
        }
        return true;
    }
    for (uint32_t i = 0; i <= length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (fold) {
            if (m_fold.lower && c >= 'A' && c <= 'Z')
                c = static_cast<unsigned char>(c + 32);
            if (m_fold.mapBackslash && c == '\\')
                c = static_cast<unsigned char>(m_fold.separator);
        }
        if (c != static_cast<unsigned char>(stored[i]))
            return false;
    }
    return true;
}

// Linear probing from hash & mask; a slot with a negative token means not found. addEntry and
// reserve keep the index at most a quarter full, so an empty slot is always reached.
int32_t elTokenTable::lookup(const char* text, bool fold) const
{
    if (!text || !text[0] || m_indexUsed == 0)
        return -1;
    elTokenFolded folded;
    static const elTokenFold kAsStored;
    const elTokenScan key = fold ? m_scanFolded(text, m_fold, &folded) : m_scanStored(text, kAsStored, &folded);
    const uint32_t mask = m_indexSize - 1;
    for (uint32_t i = key.hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& s = m_index[i];
        if (s.token < 0)
            return -1;
        // Indexed tokens are live and have their texts stored.
        if (s.hash == key.hash &&
            sameText(text, key.length, folded, fold, m_arena->storedText(uint32_t(s.granule) * elTokenTextArena::kGranule)))
            return s.token;
    }
}

// For names under 32 bytes: one block is loaded, hashed as the scan hashes a one-block text, and
// compared with each candidate's first 32 stored bytes at once. A text whose first block has no
// NUL falls through to lookup; an empty text gives -1.
template <bool Instruction, bool Lower, bool Map>
__attribute__((no_sanitize("address"))) int32_t elTokenTable::lookupInline(const char* text, bool fold) const
{
#ifdef EL_TOKEN_SSE2
    namespace parts = elTokenScanDetail;
    if (!text || m_indexUsed == 0)
        return -1;
    __m128i lo, hi;
    parts::loadBlock(text, lo, hi);
    const uint32_t nul = parts::nulBits(lo, hi);
    if (nul != 0) {
        const uint32_t length = uint32_t(__builtin_ctz(nul));
        if (length == 0)
            return -1;
        parts::clearFrom(length, lo, hi);
        if (fold) {
            lo = parts::foldChunk<Lower, Map>(lo, m_fold.separator);
            hi = parts::foldChunk<Lower, Map>(hi, m_fold.separator);
        }
        uint32_t a, b;
        if (Instruction) {
            a = parts::crcWordInstruction(parts::crcWordInstruction(0, parts::lowWord(lo)), parts::highWord(lo));
            b = parts::crcWordInstruction(parts::crcWordInstruction(0, parts::lowWord(hi)), parts::highWord(hi));
        } else {
            a = elTokenCrcWordPortable(elTokenCrcWordPortable(0, parts::lowWord(lo)), parts::highWord(lo));
            b = elTokenCrcWordPortable(elTokenCrcWordPortable(0, parts::lowWord(hi)), parts::highWord(hi));
        }
        const uint32_t hash = parts::finish(a, b);
        // The bytes that must match: the text and its NUL.
        const uint32_t wanted = uint32_t((uint64_t(2) << length) - 1);
        const uint32_t mask = m_indexSize - 1;
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            const IndexSlot& s = m_index[i];
            if (s.token < 0)
                return -1;
            if (s.hash != hash)
                continue;
            // The arena keeps room past its last block for this read.
            const char* stored = m_arena->storedText(uint32_t(s.granule) * elTokenTextArena::kGranule);
            const __m128i storedLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored));
            const __m128i storedHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + 16));
            // nulBits of the XOR marks equal bytes; the names match only when bytes 0 to length,
            // the NUL included, are all equal.
            const uint32_t same = parts::nulBits(_mm_xor_si128(lo, storedLo), _mm_xor_si128(hi, storedHi));
            if ((same & wanted) == wanted)
                return s.token;
        }
    }
#endif
    return lookup(text, fold);
}

elTokenTable::LookupFunction elTokenTable::lookupFor(const elTokenFold& fold, bool crcInstruction)
{
#ifdef EL_TOKEN_SSE2
    const bool map = fold.mapBackslash && fold.separator != '\\';
    if (crcInstruction) {
        if (fold.lower)
            return map ? &elTokenTable::lookupInline<true, true, true> : &elTokenTable::lookupInline<true, true, false>;
        return map ? &elTokenTable::lookupInline<true, false, true> : &elTokenTable::lookupInline<true, false, false>;
    }
    if (fold.lower)
        return map ? &elTokenTable::lookupInline<false, true, true> : &elTokenTable::lookupInline<false, true, false>;
    return map ? &elTokenTable::lookupInline<false, false, true> : &elTokenTable::lookupInline<false, false, false>;
#else
    (void)fold;
    (void)crcInstruction;
    return &elTokenTable::lookup;
#endif
}

int32_t elTokenTable::find(const char* normalised) const
{
    if (m_inlineAsIs)
        return lookupInline<true, false, false>(normalised, false);
    return (this->*m_lookupStored)(normalised, false);
}

int32_t elTokenTable::findText(const char* text) const
{
    if (m_inlineLowered)
        return lookupInline<true, true, false>(text, true);
    return (this->*m_lookupFolded)(text, true);
}

void elTokenTable::indexClear()
{
    for (uint32_t i = 0; i < m_indexSize; ++i)
        m_index[i] = IndexSlot{0, 0, -1};
    m_indexUsed = 0;
}

// Reallocates the index with slots entries, a power of two, and reinserts each live entry that has
// a text. The array starts at the store's first 64-byte boundary: with eight-byte slots, a store
// at an address ending in 40 skips (64 - 40) / 8 = 3 slots.
void elTokenTable::indexRebuild(uint32_t slots)
{
    // Eight slots to a line: room for seven more, to start at a line.
    m_indexStore.assign(slots + 7, IndexSlot{0, 0, -1});
    const uintptr_t at = reinterpret_cast<uintptr_t>(m_indexStore.data());
    m_index = m_indexStore.data() + ((64 - (at & 63)) & 63) / sizeof(IndexSlot);
    m_indexSize = slots;
    m_indexUsed = 0;
    for (int32_t slot = 0; slot < m_count; ++slot) {
        const Entry& e = m_entries[static_cast<uint32_t>(slot)];
        if (e.textOffset != 0)
            indexInsert(m_denseToToken[static_cast<uint32_t>(slot)], keyOfStored(m_arena->text(e.textOffset)), e.textOffset);
    }
}

// Probes to the first empty slot without looking for the token, so each token must be inserted
// only once.
void elTokenTable::indexInsert(int32_t token, const Key& key, uint32_t textOffset)
{
    const uint32_t mask = m_indexSize - 1;
    uint32_t i = key.hash & mask;
    while (m_index[i].token >= 0)
        i = (i + 1) & mask;
    m_index[i] = IndexSlot{key.hash, static_cast<uint16_t>(textOffset / elTokenTextArena::kGranule), static_cast<int16_t>(token)};
    ++m_indexUsed;
}

// The text is unchanged, so its hash and slot are too; only the granule is updated.
void elTokenTable::indexMoveText(int32_t token, const Key& key, uint32_t textOffset)
{
    if (m_indexSize == 0)
        return;
    const uint32_t mask = m_indexSize - 1;
    for (uint32_t i = key.hash & mask; m_index[i].token >= 0; i = (i + 1) & mask)
        if (m_index[i].token == token) {
            m_index[i].granule = static_cast<uint16_t>(textOffset / elTokenTextArena::kGranule);
            return;
        }
}

// An absent token leaves the index unchanged.
void elTokenTable::indexRemove(int32_t token, const Key& key)
{
    if (m_indexSize == 0)
        return;
    const uint32_t mask = m_indexSize - 1;
    uint32_t i = key.hash & mask;
    while (m_index[i].token >= 0 && m_index[i].token != token)
        i = (i + 1) & mask;
    if (m_index[i].token < 0)
        return;
    // Backward-shift deletion keeps every probe chain unbroken.
    uint32_t hole = i;
    for (uint32_t j = (hole + 1) & mask; m_index[j].token >= 0; j = (j + 1) & mask) {
        const uint32_t home = m_index[j].hash & mask;
        // The entry at j may fill the hole unless its home lies cyclically in (hole, j]; the two
        // cases cover j before and after wrap-around. With hole 10 and j 12, home 11 stays and
        // home 9 moves.
        const bool movable = (j > hole) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_index[hole] = m_index[j];
            hole = j;
        }
    }
    m_index[hole] = IndexSlot{0, 0, -1};
    --m_indexUsed;
}

// Returns the new token index with no uses, leaving the first use to the caller, or -1 when the
// kind holds kMaxLive names.
int32_t elTokenTable::addEntry(const char* normalised)
{
    // With no free index, the live count equals the next index, so this one
    // test keeps both the dense slots and the token indices within 16 bits.
    if (m_count >= kMaxLive)
        return -1;

    // Room in the hash index for one more, before the entry exists (a rebuild
    // indexes the live entries only).
    if (m_indexSize == 0 || (m_indexUsed + 1) * 4 > m_indexSize)
        indexRebuild(m_indexSize == 0 ? 64u : m_indexSize * 2);

    // The new entry takes the first slot past the live ones, so live entries stay in slots 0 to
    // m_count - 1.
    const int16_t slot = m_count;
    ++m_count;
    if (m_count > m_highWater)
        m_highWater = m_count;

    const uint32_t uslot = static_cast<uint32_t>(slot);
    if (uslot >= m_entries.size()) {
        // Next multiple of eight above the slot: slot 13 grows the arrays to 16.
        const uint32_t grown = (uslot + 8) & ~7u;
        m_entries.resize(grown, Entry{});
        m_denseToToken.resize(grown, int16_t(-1));
    }
    Entry& e = m_entries[uslot];
    m_arena->release(e.textOffset);
    m_arena->store(normalised, e.textOffset);
    e.useCount = 0;

    int16_t index;
    // Freed indices are reused last-freed first.
    if (!m_freeIndices.empty()) {
        index = m_freeIndices.back();
        m_freeIndices.pop_back();
    } else {
        index = m_nextIndex++;
        const uint32_t uindex = static_cast<uint32_t>(index);
        if (uindex >= m_sparse.size())
            m_sparse.resize((uindex + 8) & ~7u, int16_t(-1));
    }
    m_sparse[static_cast<uint32_t>(index)] = slot;
    m_denseToToken[uslot] = index;
    // With no room in the arena the offset stays 0, and the live entry is not indexed, so lookups
    // by text cannot find it.
    if (e.textOffset != 0)
        indexInsert(index, keyOfStored(m_arena->text(e.textOffset)), e.textOffset);
    return index;
}

// Fills the removed entry's slot with the last live entry; the moved token keeps its index while
// its slot, block and granule change.
void elTokenTable::removeEntry(int32_t index)
{
    const int16_t slot = slotOf(index);
    Entry& hole = m_entries[static_cast<uint32_t>(slot)];
    if (hole.textOffset != 0)
        indexRemove(index, keyOfStored(m_arena->text(hole.textOffset)));
    --m_count;
    const int16_t last = m_count;
    if (slot != last) {
        Entry& moving = m_entries[static_cast<uint32_t>(last)];
        m_arena->release(hole.textOffset);
        // The hole gets a fresh copy of the last entry's text; the last
        // entry's own block is freed below, so its text pointer moves.
        const std::string copy(m_arena->text(moving.textOffset));
        m_arena->store(copy.c_str(), hole.textOffset);
        if (hole.textOffset == 0 && moving.textOffset != 0) {
            // No room for the copy: hand the block itself over rather than
            // leave a live name without its text.
            hole.textOffset = moving.textOffset;
            moving.textOffset = 0;
        }
        hole.useCount = moving.useCount;
        const int16_t movedToken = m_denseToToken[static_cast<uint32_t>(last)];
        if (hole.textOffset != 0)
            indexMoveText(movedToken, keyOfStored(m_arena->text(hole.textOffset)), hole.textOffset);
        m_sparse[static_cast<uint32_t>(movedToken)] = slot;
        m_denseToToken[static_cast<uint32_t>(slot)] = movedToken;
    }
    Entry& vacated = m_entries[static_cast<uint32_t>(last)];
    m_arena->release(vacated.textOffset);
    vacated.useCount = 0;
    m_freeIndices.push_back(static_cast<int16_t>(index));
}

// Sizes the hash index for n + 1 names at a quarter full, up to 0x20000 slots: n = 768 needs 3076
// and gets 4096. A smaller need leaves the index as it is.
void elTokenTable::reserve(uint32_t n)
{
    m_sparse.reserve(n);
    m_denseToToken.reserve(n);
    m_freeIndices.reserve(n);
    m_entries.reserve(n);
    // The hash index too, so that pre-sized tables do not regrow it while
    // names are added.
    uint32_t slots = 64;
    while (slots < 4 * (n + 1) && slots < 0x20000u)
        slots *= 2;
    if (slots > m_indexSize)
        indexRebuild(slots);
}

// Does nothing while any name is live; otherwise new tokens are numbered from 0 again, and the
// index keeps its size.
void elTokenTable::resetIfEmpty()
{
    if (m_count != 0)
        return;
    m_sparse.clear();
    m_denseToToken.clear();
    m_freeIndices.clear();
    m_entries.clear();
    m_highWater = 0;
    m_nextIndex = 0;
    indexClear();
}
