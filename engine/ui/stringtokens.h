// The token table of the string manager, read from the bytes of "strings/tokens.dat"
// (little-endian): two words not interpreted, the group count, one record per group
// (name length, token count, text buffer size, name), 256 bucket byte lengths, then the
// name blob: per bucket its entries, each a group byte, the name and a 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Folded hash of token names: 5381, then hash * 33 + (c & 0xDF) per byte (bit 0x20 is
// ignored, so letter case does not matter). The bucket is hash & 0xFF.
uint32_t foldedNameHash(const char* name, size_t length, uint32_t hash = 5381u);

class elStringTokens {
public:
    static constexpr uint32_t kMaxGroups = 32;
    static constexpr uint32_t kMaxGroupName = 128;            // a name must be shorter
    static constexpr uint32_t kMaxGroupBuffer = 16u << 20;    // texts of one group, every language
    static constexpr uint32_t kBuckets = 256;

    // Parses a whole file. A damaged file (more than 32 groups, a group name of 128
    // bytes or more, a count, length or blob past the file, a group byte past the
    // group count, a last entry without its 0, a group with more tokens than its
    // entries, an oversized text buffer) is refused: false, and the table is empty.
    bool parse(const uint8_t* data, size_t size, std::string* error = nullptr);
    void clear();

    // Token index of the name made of a and b (b may be empty), or -1. Names match
    // when every byte pair agrees but for bit 0x20 and both end together (kept as is:
    // callers write keys in any letter case, so '[' and '{' match as well); the walk
    // starts at the bucket's first token and ends at the first token of another bucket.
    int32_t find(const char* a, size_t aLength, const char* b, size_t bLength) const;
    // The same with the name's folded hash given (foldedNameHash over a, then b).
    int32_t find(uint32_t hash, const char* a, size_t aLength, const char* b, size_t bLength) const;

    uint32_t groupCount() const { return static_cast<uint32_t>(m_groupNames.size()); }
    uint32_t tokenCount() const { return static_cast<uint32_t>(m_entryOffsets.size()); }
    const std::string& groupName(uint32_t g) const { return m_groupNames[g]; }
    uint32_t groupTokenCount(uint32_t g) const { return m_groupTokenCounts[g]; }
    uint32_t groupSize(uint32_t g) const { return m_groupSizes[g]; }
    // The group's tokens in blob order (the group's k-th text belongs to element k).
    const std::vector<int32_t>& groupTokens(uint32_t g) const { return m_groupTokens[g]; }
    // Name of a token (valid index).
    const char* name(int32_t index) const { return m_blob.data() + m_entryOffsets[index] + 1; }
    int32_t bucketFirstToken(uint32_t bucket) const { return m_bucketFirstToken[bucket]; }
    uint32_t bucketOffset(uint32_t bucket) const { return m_bucketOffsets[bucket]; }

private:
    std::vector<std::string> m_groupNames;
    std::vector<uint32_t> m_groupTokenCounts;
    std::vector<uint32_t> m_groupSizes;
    std::vector<std::vector<int32_t>> m_groupTokens;
    std::vector<char> m_blob;                 // the name blob as read
    std::vector<uint32_t> m_entryOffsets;     // per token: offset of its group byte in the blob
    std::vector<uint32_t> m_entryHashes;      // per token: folded hash of its name
    std::vector<uint32_t> m_entryLengths;     // per token: bytes of its name
    // Lookups go through an index of the full folded hash instead of walking the
    // bucket: each slot holds a hash and the first token with it that a bucket walk
    // reaches; m_sameHashNext chains the later ones in blob order, so the first equal
    // name found is the one the walk would find.
    struct HashSlot {
        uint32_t hash;
        int32_t first;  // -1: empty
    };
    std::vector<HashSlot> m_slots;
    std::vector<int32_t> m_sameHashNext;
    uint32_t m_slotMask = 0;
    void buildIndex();
    size_t slotOf(uint32_t hash) const { return (hash * 0x9E3779B1u >> 8) & m_slotMask; }
    uint32_t m_bucketOffsets[kBuckets] = {};
    int32_t m_bucketFirstToken[kBuckets] = {};
};
