/*
 * Interns normalised text as small integer tokens with use counts, keeping each text in a shared
 * arena by offset. A token index maps through m_sparse to a dense slot in m_entries, and
 * m_denseToToken maps back. Removal can therefore move the last slot into the hole and keep live
 * entries packed in slots 0 to m_count-1. An open-addressed hash index with linear probing finds a
 * token by its text and is kept at most half full. addEntry returns a token with no uses;
 * releaseUse removes the entry at zero and frees its index for reuse.
 */
#include "engine/core/tokentable.h"

#include "engine/core/tokentextarena.h"

#include <cstring>
#include <stdexcept>

elTokenTable::elTokenTable(const elTokenTraits& traits, const char* debugName, elTokenTextArena* arena)
    : m_traits(traits)
    , m_debugName(debugName ? debugName : "")
    , m_normTraits(traits)
    , m_arena(arena ? arena : &elTokenTextArena::instance())
{
}

elTokenTable::~elTokenTable()
{
    for (Entry& e : m_entries)
        m_arena->release(e.textOffset);
}

std::string elTokenTable::normalise(const char* text) const
{
    std::string out(text ? text : "");
    for (char& c : out) {
        // Only ASCII A to Z are folded, by adding 32. With case folding and backslash mapping on
        // and a separator of '/', "Data\Foo" becomes "data/foo".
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
    // A token never assigned reads -1 here. Any index outside m_sparse throws, as does any slot
    // outside m_entries.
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

void elTokenTable::releaseUse(int32_t index)
{
    Entry& e = entry(index);
    // Removal happens at zero or below, so releasing an entry fresh from addEntry, whose count is
    // 0, removes it at once.
    if (--e.useCount <= 0)
        removeEntry(index);
}

uint32_t elTokenTable::hashText(const char* text)
{
    // FNV-1a over the bytes.
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return h;
}

int32_t elTokenTable::find(const char* normalised) const
{
    // Null and empty text are never found.
    if (!normalised || !normalised[0] || m_index.empty())
        return -1;
    const uint32_t h = hashText(normalised);
    // Rebuilds size the index as a power of two (64, its doubles, or reserve's value), so the mask
    // wraps probes round the end.
    const uint32_t mask = m_index.size() - 1;
    // The loop ends at the first empty slot; addEntry keeps the index at most half full, so such a
    // slot exists.
    for (uint32_t i = h & mask;; i = (i + 1) & mask) {
        const IndexSlot& s = m_index[i];
        if (s.token < 0)
            return -1;
        // Entries with different hashes cannot match, so arena text is compared only when the
        // hashes are equal.
        if (s.hash != h)
            continue;
        // Indexed tokens are live, so their slots need no bounds test.
        const Entry& e = m_entries[static_cast<uint32_t>(m_sparse[static_cast<uint32_t>(s.token)])];
        if (std::strcmp(m_arena->text(e.textOffset), normalised) == 0)
            return s.token;
    }
}

void elTokenTable::indexRebuild(uint32_t slots)
{
    m_index.clear();
    m_index.resize(slots, IndexSlot{-1, 0});
    m_indexUsed = 0;
    // Only live slots 0 to m_count-1 are indexed, skipping entries whose text could not be stored
    // (offset 0).
    for (int32_t slot = 0; slot < m_count; ++slot) {
        const Entry& e = m_entries[static_cast<uint32_t>(slot)];
        if (e.textOffset != 0)
            indexInsert(m_denseToToken[static_cast<uint32_t>(slot)], hashText(m_arena->text(e.textOffset)));
    }
}

void elTokenTable::indexInsert(int32_t token, uint32_t hash)
{
    const uint32_t mask = m_index.size() - 1;
    uint32_t i = hash & mask;
    // The caller must ensure a free slot exists; duplicates are not checked.
    while (m_index[i].token >= 0)
        i = (i + 1) & mask;
    m_index[i] = IndexSlot{static_cast<int16_t>(token), hash};
    ++m_indexUsed;
}

void elTokenTable::indexRemove(int32_t token, uint32_t hash)
{
    if (m_index.empty())
        return;
    const uint32_t mask = m_index.size() - 1;
    uint32_t i = hash & mask;
    // Reaching an empty slot before the token means the token is not indexed.
    while (m_index[i].token >= 0 && m_index[i].token != token)
        i = (i + 1) & mask;
    if (m_index[i].token < 0)
        return;
    // Backward-shift deletion keeps every probe chain unbroken.
    uint32_t hole = i;
    for (uint32_t j = (hole + 1) & mask; m_index[j].token >= 0; j = (j + 1) & mask) {
        const uint32_t home = m_index[j].hash & mask;
        // The entry at j may fill the hole only if its home slot lies outside the cyclic range
        // (hole, j]; the second form covers j having wrapped past the end. Example with 64 slots,
        // hole 10 and j 12: an entry with home 11 stays, one with home 9 moves into 10.
        const bool movable = (j > hole) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_index[hole] = m_index[j];
            hole = j;
        }
    }
    m_index[hole] = IndexSlot{-1, 0};
    --m_indexUsed;
}

int32_t elTokenTable::addEntry(const char* normalised)
{
    // With no free index, the live count equals the next index, so this one
    // test keeps both the dense slots and the token indices within 16 bits.
    if (m_count >= kMaxLive)
        return -1;

    // Room in the hash index for one more, before the entry exists (a rebuild
    // indexes the live entries only).
    if (m_index.empty() || (m_indexUsed + 1) * 2 > m_index.size())
        indexRebuild(m_index.empty() ? 64u : m_index.size() * 2);

    const int16_t slot = m_count;
    ++m_count;
    if (m_count > m_highWater)
        m_highWater = m_count;

    const uint32_t uslot = static_cast<uint32_t>(slot);
    if (uslot >= m_entries.size()) {
        // Grows in steps of 8: slot 0 makes room for 8 entries, and slot 8 for 16.
        const uint32_t grown = (uslot + 8) & ~7u;
        m_entries.resize(grown, Entry{});
        m_denseToToken.resize(grown, int16_t(-1));
    }
    Entry& e = m_entries[uslot];
    // A reused slot may still hold the text of a removed entry, so that text is released before
    // the new text is stored.
    m_arena->release(e.textOffset);
    m_arena->store(normalised, e.textOffset);
    e.useCount = 0;

    int16_t index;
    // Freed indices are reused last-freed first; a new one comes from m_nextIndex only when none
    // is free.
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
    // When the arena could not store the text, the offset stays 0 and the token is left out of the
    // hash index, so find never returns it.
    if (e.textOffset != 0)
        indexInsert(index, hashText(m_arena->text(e.textOffset)));
    return index;
}

void elTokenTable::removeEntry(int32_t index)
{
    const int16_t slot = slotOf(index);
    Entry& hole = m_entries[static_cast<uint32_t>(slot)];
    // The entry is unindexed first, while its text can still give the hash.
    if (hole.textOffset != 0)
        indexRemove(index, hashText(m_arena->text(hole.textOffset)));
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
        // The last entry's count and token follow it into the hole, so the moved token still
        // reaches its entry through m_sparse.
        hole.useCount = moving.useCount;
        const int16_t movedToken = m_denseToToken[static_cast<uint32_t>(last)];
        m_sparse[static_cast<uint32_t>(movedToken)] = slot;
        m_denseToToken[static_cast<uint32_t>(slot)] = movedToken;
    }
    // This is the old last slot, or the removed slot itself when it was last; after a handover its
    // offset is already 0.
    Entry& vacated = m_entries[static_cast<uint32_t>(last)];
    m_arena->release(vacated.textOffset);
    vacated.useCount = 0;
    // The index goes back for reuse by addEntry.
    m_freeIndices.push_back(static_cast<int16_t>(index));
}

void elTokenTable::reserve(uint32_t n)
{
    m_sparse.reserve(n);
    m_denseToToken.reserve(n);
    m_freeIndices.reserve(n);
    m_entries.reserve(n);
    // The hash index too, so that pre-sized tables do not regrow it while
    // names are added.
    uint32_t slots = 64;
    // The smallest power of two of at least 2 * (n + 1), capped at 131072: n = 100 needs 202 and
    // gives 256.
    while (slots < 2 * (n + 1) && slots < 0x20000u)
        slots *= 2;
    // Here the index only ever grows.
    if (slots > m_index.size())
        indexRebuild(slots);
}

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
    m_index.clear();
    // The index keeps its allocation and is refilled with empty slots, while token indices and
    // dense slots start again from 0.
    m_index.resize(m_index.capacity(), IndexSlot{-1, 0});
    m_indexUsed = 0;
}
