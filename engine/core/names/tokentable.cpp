#include "engine/core/names/tokentable.h"

#include "engine/core/names/tokentextarena.h"

#include <cstring>
#include <stdexcept>

elTokenTable::elTokenTable(const elTokenTraits& traits, const char* debugName, elTokenTextArena* arena)
    : m_traits(traits)
    , m_debugName(debugName ? debugName : "")
    , m_normTraits(traits)
    , m_arena(arena ? arena : &elTokenTextArena::instance())
    , m_lowerMask(traits.caseSensitive ? 0 : 0x2020202020202020ull)
    , m_mapsBackslash(traits.mapBackslash && traits.separator != '\\')
    , m_separatorWord(0x0101010101010101ull * uint8_t(traits.separator))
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

void elTokenTable::releaseUse(int32_t index)
{
    Entry& e = entry(index);
    if (--e.useCount <= 0)
        removeEntry(index);
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// Capitals A-Z of eight bytes lowered when `lower` holds 0x20 per byte;
// bytes of 0x80 and above are left alone.
inline uint64_t lowerWord(uint64_t w, uint64_t lower)
{
    const uint64_t low7 = w & ~kHigh;
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    return w | (((atLeastA & ~pastZ & ~w & kHigh) >> 2) & lower);
}

// Backslashes of eight bytes turned into the separator.
inline uint64_t mapWord(uint64_t w, uint64_t separator)
{
    const uint64_t diff = w ^ (uint64_t('\\') * kOnes);
    const uint64_t zero = ~(((diff & ~kHigh) + ~kHigh) | diff | ~kHigh);  // 0x80 where a byte is a backslash
    const uint64_t bytes = (zero >> 7) * 0xFF;
    return (w & ~bytes) | (separator & bytes);
}

inline uint64_t load8(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Word `word` of a text of `length` bytes, the bytes past the end zero. The
// last word of a text of eight bytes or more is read ending at its end.
inline uint64_t rawWord(const char* text, uint32_t length, uint32_t word)
{
    const uint32_t at = word * 8;
    if (at + 8 <= length)
        return load8(text + at);
    const uint32_t rest = length - at;
    if (length >= 8)
        return load8(text + length - 8) >> (8 * (8 - rest));
    uint64_t w = 0;
    for (uint32_t i = 0; i < rest; ++i)
        w |= uint64_t(uint8_t(text[at + i])) << (8 * i);
    return w;
}

inline uint64_t mix(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

}  // namespace

uint64_t elTokenTable::foldedWord(const char* text, uint32_t length, uint32_t word, bool fold) const
{
    const uint64_t raw = rawWord(text, length, word);
    if (!fold)
        return raw;
    const uint64_t w = lowerWord(raw, m_lowerMask);
    return m_mapsBackslash ? mapWord(w, m_separatorWord) : w;
}

elTokenTable::Key elTokenTable::keyOf(const char* text, bool fold, Folded* folded) const
{
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    const uint32_t words = (length + 7) / 8;
    const bool keep = folded && words <= kFoldedWords;
    if (folded)
        folded->kept = keep;
    // Two lanes, even and odd words, so that their multiplications overlap.
    uint64_t even = length, odd = 0x6A09E667F3BCC908ull;
    uint32_t i = 0;
    for (; i + 2 <= words; i += 2) {
        const uint64_t a = foldedWord(text, length, i, fold), b = foldedWord(text, length, i + 1, fold);
        if (keep) {
            folded->words[i] = a;
            folded->words[i + 1] = b;
        }
        even = mix(even, a);
        odd = mix(odd, b);
    }
    if (i < words) {
        const uint64_t a = foldedWord(text, length, i, fold);
        if (keep)
            folded->words[i] = a;
        even = mix(even, a);
    }
    const uint64_t h = mix(even, odd);
    return Key{static_cast<uint32_t>(h ^ (h >> 29)), length};
}

bool elTokenTable::sameText(const char* text, const Folded& folded, bool fold, const char* stored, uint32_t length) const
{
    const uint32_t words = (length + 7) / 8;
    for (uint32_t i = 0; i < words; ++i) {
        const uint64_t mine = folded.kept ? folded.words[i] : foldedWord(text, length, i, fold);
        if (mine != rawWord(stored, length, i))
            return false;
    }
    return true;
}

int32_t elTokenTable::lookup(const char* text, bool fold) const
{
    if (!text || !text[0] || m_index.empty())
        return -1;
    Folded folded;
    const Key key = keyOf(text, fold, &folded);
    const uint16_t length = static_cast<uint16_t>(key.length < 0xFFFF ? key.length : 0xFFFF);
    const uint32_t mask = m_index.size() - 1;
    for (uint32_t i = key.hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& s = m_index[i];
        if (s.token < 0)
            return -1;
        if (s.hash != key.hash || s.length != length)
            continue;
        // Indexed tokens are live and have their texts stored.
        const char* stored = m_arena->storedText(s.textOffset);
        if ((length < 0xFFFF || std::strlen(stored) == key.length) && sameText(text, folded, fold, stored, key.length))
            return s.token;
    }
}

int32_t elTokenTable::find(const char* normalised) const { return lookup(normalised, false); }


int32_t elTokenTable::findText(const char* text) const { return lookup(text, true); }

void elTokenTable::indexRebuild(uint32_t slots)
{
    m_index.clear();
    m_index.resize(slots, IndexSlot{-1, 0, 0, 0});
    m_indexUsed = 0;
    for (int32_t slot = 0; slot < m_count; ++slot) {
        const Entry& e = m_entries[static_cast<uint32_t>(slot)];
        if (e.textOffset != 0)
            indexInsert(m_denseToToken[static_cast<uint32_t>(slot)], keyOf(m_arena->text(e.textOffset), false), e.textOffset);
    }
}

void elTokenTable::indexInsert(int32_t token, const Key& key, uint32_t textOffset)
{
    const uint32_t mask = m_index.size() - 1;
    uint32_t i = key.hash & mask;
    while (m_index[i].token >= 0)
        i = (i + 1) & mask;
    m_index[i] = IndexSlot{static_cast<int16_t>(token), static_cast<uint16_t>(key.length < 0xFFFF ? key.length : 0xFFFF),
                           key.hash, textOffset};
    ++m_indexUsed;
}

void elTokenTable::indexMoveText(int32_t token, const Key& key, uint32_t textOffset)
{
    if (m_index.empty())
        return;
    const uint32_t mask = m_index.size() - 1;
    for (uint32_t i = key.hash & mask; m_index[i].token >= 0; i = (i + 1) & mask)
        if (m_index[i].token == token) {
            m_index[i].textOffset = textOffset;
            return;
        }
}

void elTokenTable::indexRemove(int32_t token, const Key& key)
{
    if (m_index.empty())
        return;
    const uint32_t mask = m_index.size() - 1;
    uint32_t i = key.hash & mask;
    while (m_index[i].token >= 0 && m_index[i].token != token)
        i = (i + 1) & mask;
    if (m_index[i].token < 0)
        return;
    // Backward-shift deletion keeps every probe chain unbroken.
    uint32_t hole = i;
    for (uint32_t j = (hole + 1) & mask; m_index[j].token >= 0; j = (j + 1) & mask) {
        const uint32_t home = m_index[j].hash & mask;
        const bool movable = (j > hole) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_index[hole] = m_index[j];
            hole = j;
        }
    }
    m_index[hole] = IndexSlot{-1, 0, 0, 0};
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
        const uint32_t grown = (uslot + 8) & ~7u;
        m_entries.resize(grown, Entry{});
        m_denseToToken.resize(grown, int16_t(-1));
    }
    Entry& e = m_entries[uslot];
    m_arena->release(e.textOffset);
    m_arena->store(normalised, e.textOffset);
    e.useCount = 0;

    int16_t index;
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
    if (e.textOffset != 0)
        indexInsert(index, keyOf(m_arena->text(e.textOffset), false), e.textOffset);
    return index;
}

void elTokenTable::removeEntry(int32_t index)
{
    const int16_t slot = slotOf(index);
    Entry& hole = m_entries[static_cast<uint32_t>(slot)];
    if (hole.textOffset != 0)
        indexRemove(index, keyOf(m_arena->text(hole.textOffset), false));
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
            indexMoveText(movedToken, keyOf(m_arena->text(hole.textOffset), false), hole.textOffset);
        m_sparse[static_cast<uint32_t>(movedToken)] = slot;
        m_denseToToken[static_cast<uint32_t>(slot)] = movedToken;
    }
    Entry& vacated = m_entries[static_cast<uint32_t>(last)];
    m_arena->release(vacated.textOffset);
    vacated.useCount = 0;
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
    while (slots < 2 * (n + 1) && slots < 0x20000u)
        slots *= 2;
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
    m_index.resize(m_index.capacity(), IndexSlot{-1, 0, 0, 0});
    m_indexUsed = 0;
}
