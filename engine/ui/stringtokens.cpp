/*
 * Parses the bytes of the token file into flat per-token arrays and answers name lookups. parse
 * checks the header, the group records and the 256 bucket lengths, copies the name blob, then
 * walks each bucket to record every entry's offset, folded hash, length and group; any refusal
 * leaves everything cleared. Once the table is complete, parse calls buildIndex, which puts every
 * token a bucket walk reaches into an open-addressed table of full hashes with one chain per hash.
 * find probes that table instead of walking a bucket.
 */
#include "engine/ui/stringtokens.h"

#include <cstring>

namespace {

// Little-endian, byte by byte, so the word needs no alignment.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Records the reason only when the caller asked for one; returning false lets a parse step end
// with return refuse(...).
bool refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// The third argument continues an earlier hash, so hashing b from the hash of a gives the hash of
// a followed by b.
uint32_t foldedNameHash(const char* name, size_t length, uint32_t hash) {
    // Four bytes a step: hash * 33^4 + c0 * 33^3 + c1 * 33^2 + c2 * 33 + c3 is the same
    // value as four single steps, with a shorter chain of dependent multiplies.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(name);
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        const uint32_t c0 = p[i] & 0xDFu, c1 = p[i + 1] & 0xDFu, c2 = p[i + 2] & 0xDFu, c3 = p[i + 3] & 0xDFu;
        // 1185921, 35937 and 1089 are 33^4, 33^3 and 33^2; unsigned arithmetic wraps modulo 2^32
        // in both forms alike, so the results agree bit for bit.
        hash = hash * 1185921u + (c0 * 35937u + c1 * 1089u) + (c2 * 33u + c3);
    }
    // The last zero to three bytes take single steps.
    for (; i < length; ++i) hash = hash * 33u + (p[i] & 0xDFu);
    return hash;
}

namespace {

// True when n bytes agree but for bit 0x20 of each.
bool foldedEqual(const uint8_t* stored, const uint8_t* key, size_t n) {
    // Clears bit 0x20 in all eight bytes at once; memcpy loads the words from any alignment.
    constexpr uint64_t kFold = 0xDFDFDFDFDFDFDFDFull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, stored + i, 8);
        std::memcpy(&y, key + i, 8);
        if ((x ^ y) & kFold) return false;
    }
    // The zero to seven bytes past the last whole word.
    for (; i < n; ++i)
        if ((stored[i] ^ key[i]) & 0xDFu) return false;
    return true;
}

}  // namespace

// Also resets the slot table, so find answers -1 until a parse succeeds.
void elStringTokens::clear() {
    m_groupNames.clear();
    m_groupTokenCounts.clear();
    m_groupSizes.clear();
    m_groupTokens.clear();
    m_blob.clear();
    m_entryOffsets.clear();
    m_entryHashes.clear();
    m_entryLengths.clear();
    m_slots.clear();
    m_sameHashNext.clear();
    m_slotMask = 0;
    std::memset(m_bucketOffsets, 0, sizeof(m_bucketOffsets));
    std::memset(m_bucketFirstToken, 0, sizeof(m_bucketFirstToken));
}

// The checks run inside a lambda so that every refusal reaches the single clear below.
bool elStringTokens::parse(const uint8_t* data, size_t size, std::string* error) {
    clear();
    const bool ok = [&] {
        // The first eight bytes are skipped; the group count is the word at offset 8.
        if (!data || size < 12) return refuse(error, "header past the file");
        const uint32_t groups = readU32(data + 8);
        if (groups > kMaxGroups) return refuse(error, "more than 32 groups");
        size_t at = 12;
        for (uint32_t g = 0; g < groups; ++g) {
            // at never passes size, so size - at cannot wrap.
            if (size - at < 12) return refuse(error, "group record past the file");
            const uint32_t nameLength = readU32(data + at);
            const uint32_t count = readU32(data + at + 4);
            const uint32_t bufferSize = readU32(data + at + 8);
            at += 12;
            if (nameLength >= kMaxGroupName) return refuse(error, "group name of 128 bytes or more");
            if (size - at < nameLength) return refuse(error, "group name past the file");
            if (bufferSize > kMaxGroupBuffer) return refuse(error, "group text buffer too large");
            m_groupNames.emplace_back(reinterpret_cast<const char*>(data + at), nameLength);
            m_groupTokenCounts.push_back(count);
            m_groupSizes.push_back(bufferSize);
            at += nameLength;
        }
        // Every group gets a token list, even one with no entries.
        m_groupTokens.resize(groups);
        if (size - at < kBuckets * 4) return refuse(error, "bucket table past the file");
        uint32_t lengths[kBuckets];
        for (uint32_t b = 0; b < kBuckets; ++b) lengths[b] = readU32(data + at + 4 * b);
        at += kBuckets * 4;
        // The blob is the whole rest of the file; bytes past the last bucket are kept but never
        // walked.
        m_blob.assign(reinterpret_cast<const char*>(data + at), reinterpret_cast<const char*>(data + size));
        const size_t blobSize = m_blob.size();

        // Walk the buckets: each must be whole entries, every group byte a known group.
        size_t offset = 0;
        for (uint32_t b = 0; b < kBuckets; ++b) {
            // Both are set before the bucket is checked, so an empty bucket's first token is the
            // next bucket's first token.
            m_bucketOffsets[b] = static_cast<uint32_t>(offset);
            m_bucketFirstToken[b] = static_cast<int32_t>(m_entryOffsets.size());
            // offset never passes blobSize, so the subtraction is safe.
            if (lengths[b] > blobSize - offset) return refuse(error, "bucket past the blob");
            const size_t end = offset + lengths[b];
            while (offset < end) {
                const uint8_t group = static_cast<uint8_t>(m_blob[offset]);
                if (group >= groups) return refuse(error, "group byte past the group count");
                const char* name = m_blob.data() + offset + 1;
                // The search stops at the bucket's end, so a name cannot run into the next bucket.
                const void* zero = std::memchr(name, 0, end - offset - 1);
                if (!zero) return refuse(error, "entry without its 0");
                const size_t length = static_cast<const char*>(zero) - name;
                // A token's index is its position in the whole blob; each group lists its tokens
                // in blob order.
                m_groupTokens[group].push_back(static_cast<int32_t>(m_entryOffsets.size()));
                m_entryOffsets.push_back(static_cast<uint32_t>(offset));
                m_entryHashes.push_back(foldedNameHash(name, length));
                m_entryLengths.push_back(static_cast<uint32_t>(length));
                // Skips the group byte and the terminating 0.
                offset += length + 2;
            }
        }
        // A group may hold more entries than its declared count, never fewer.
        for (uint32_t g = 0; g < groups; ++g)
            if (m_groupTokenCounts[g] > m_groupTokens[g].size()) return refuse(error, "token count past the blob");
        buildIndex();
        return true;
    }();
    if (!ok) clear();
    return ok;
}

// Example: find("MENU", 4, "_PC", 3) hashes like "MENU_PC" and matches a stored "menu_pc" of
// length 7.
int32_t elStringTokens::find(const char* a, size_t aLength, const char* b, size_t bLength) const {
    return find(foldedNameHash(b, bLength, foldedNameHash(a, aLength)), a, aLength, b, bLength);
}

void elStringTokens::buildIndex() {
    const int32_t total = static_cast<int32_t>(m_entryOffsets.size());
    // Power of two, at least 16 and at least twice the token count: 100 tokens give 256 slots. At
    // least half the slots stay empty, so every probe ends.
    uint32_t slots = 16;
    while (slots < 2u * uint32_t(total)) slots *= 2;
    m_slots.assign(slots, HashSlot{0, -1});
    m_slotMask = slots - 1;
    m_sameHashNext.assign(total, -1);
    std::vector<int32_t> last(slots, -1);  // per slot: the chain's last token
    // A token is reachable when the walk of its own bucket gets to it: the walk starts
    // at the bucket's first token and ends at the first token of another bucket.
    std::vector<bool> reachable(total, false);
    // Marks the run from each bucket's first token while the hash's low byte equals the bucket;
    // tokens outside every run are never indexed.
    for (uint32_t b = 0; b < kBuckets; ++b)
        for (int32_t i = m_bucketFirstToken[b]; i < total && (m_entryHashes[i] & 0xFFu) == b; ++i) reachable[i] = true;
    // Tokens go in ascending order, so each chain keeps blob order.
    for (int32_t i = 0; i < total; ++i) {
        if (!reachable[i]) continue;
        const uint32_t hash = m_entryHashes[i];
        size_t slot = slotOf(hash);
        while (m_slots[slot].first >= 0 && m_slots[slot].hash != hash) slot = (slot + 1) & m_slotMask;
        if (m_slots[slot].first < 0) {
            m_slots[slot] = {hash, i};
        } else {
            // A later token with the same hash joins the end of the chain.
            m_sameHashNext[last[slot]] = i;
        }
        last[slot] = i;
    }
}

int32_t elStringTokens::find(uint32_t hash, const char* a, size_t aLength, const char* b, size_t bLength) const {
    // The slot table is empty after clear or a refused parse.
    if (m_slots.empty()) return -1;
    size_t slot = slotOf(hash);
    while (m_slots[slot].first >= 0 && m_slots[slot].hash != hash) slot = (slot + 1) & m_slotMask;
    // A stored name holds no 0 before its end, so equal lengths and folded-equal bytes
    // make the names equal.
    const size_t length = aLength + bLength;
    // An empty slot has first -1, so the loop does not run and the lookup fails.
    for (int32_t i = m_slots[slot].first; i >= 0; i = m_sameHashNext[i]) {
        // The length test is cheap and rules out most collisions before any byte is compared.
        if (m_entryLengths[i] != length) continue;
        const uint8_t* stored = reinterpret_cast<const uint8_t*>(m_blob.data() + m_entryOffsets[i] + 1);
        if (!foldedEqual(stored, reinterpret_cast<const uint8_t*>(a), aLength)) continue;
        // b is compared against the bytes after a's part of the stored name.
        if (bLength && !foldedEqual(stored + aLength, reinterpret_cast<const uint8_t*>(b), bLength)) continue;
        return i;
    }
    return -1;
}
