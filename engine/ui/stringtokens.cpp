#include "engine/ui/stringtokens.h"

#include <cstring>

namespace {

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

uint32_t foldedNameHash(const char* name, size_t length, uint32_t hash) {
    for (size_t i = 0; i < length; ++i) hash = hash * 33u + (static_cast<uint8_t>(name[i]) & 0xDFu);
    return hash;
}

void elStringTokens::clear() {
    m_groupNames.clear();
    m_groupTokenCounts.clear();
    m_groupSizes.clear();
    m_groupTokens.clear();
    m_blob.clear();
    m_entryOffsets.clear();
    m_entryHashes.clear();
    std::memset(m_bucketOffsets, 0, sizeof(m_bucketOffsets));
    std::memset(m_bucketFirstToken, 0, sizeof(m_bucketFirstToken));
}

bool elStringTokens::parse(const uint8_t* data, size_t size, std::string* error) {
    clear();
    const bool ok = [&] {
        if (!data || size < 12) return refuse(error, "header past the file");
        const uint32_t groups = readU32(data + 8);
        if (groups > kMaxGroups) return refuse(error, "more than 32 groups");
        size_t at = 12;
        for (uint32_t g = 0; g < groups; ++g) {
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
        m_groupTokens.resize(groups);
        if (size - at < kBuckets * 4) return refuse(error, "bucket table past the file");
        uint32_t lengths[kBuckets];
        for (uint32_t b = 0; b < kBuckets; ++b) lengths[b] = readU32(data + at + 4 * b);
        at += kBuckets * 4;
        m_blob.assign(reinterpret_cast<const char*>(data + at), reinterpret_cast<const char*>(data + size));
        const size_t blobSize = m_blob.size();

        // Walk the buckets: each must be whole entries, every group byte a known group.
        size_t offset = 0;
        for (uint32_t b = 0; b < kBuckets; ++b) {
            m_bucketOffsets[b] = static_cast<uint32_t>(offset);
            m_bucketFirstToken[b] = static_cast<int32_t>(m_entryOffsets.size());
            if (lengths[b] > blobSize - offset) return refuse(error, "bucket past the blob");
            const size_t end = offset + lengths[b];
            while (offset < end) {
                const uint8_t group = static_cast<uint8_t>(m_blob[offset]);
                if (group >= groups) return refuse(error, "group byte past the group count");
                const char* name = m_blob.data() + offset + 1;
                const void* zero = std::memchr(name, 0, end - offset - 1);
                if (!zero) return refuse(error, "entry without its 0");
                const size_t length = static_cast<const char*>(zero) - name;
                m_groupTokens[group].push_back(static_cast<int32_t>(m_entryOffsets.size()));
                m_entryOffsets.push_back(static_cast<uint32_t>(offset));
                m_entryHashes.push_back(foldedNameHash(name, length));
                offset += length + 2;
            }
        }
        for (uint32_t g = 0; g < groups; ++g)
            if (m_groupTokenCounts[g] > m_groupTokens[g].size()) return refuse(error, "token count past the blob");
        return true;
    }();
    if (!ok) clear();
    return ok;
}

int32_t elStringTokens::find(const char* a, size_t aLength, const char* b, size_t bLength) const {
    const uint32_t hash = foldedNameHash(b, bLength, foldedNameHash(a, aLength));
    const uint32_t bucket = hash & 0xFFu;
    const int32_t total = static_cast<int32_t>(m_entryOffsets.size());
    for (int32_t i = m_bucketFirstToken[bucket]; i < total; ++i) {
        const uint32_t entryHash = m_entryHashes[i];
        if ((entryHash & 0xFFu) != bucket) break;
        if (entryHash != hash) continue;
        const uint8_t* stored = reinterpret_cast<const uint8_t*>(m_blob.data() + m_entryOffsets[i] + 1);
        size_t k = 0;
        for (; k < aLength; ++k)
            if (((stored[k] ^ static_cast<uint8_t>(a[k])) & 0xDFu) != 0 || stored[k] == 0) break;
        if (k < aLength) continue;
        size_t j = 0;
        for (; j < bLength; ++j)
            if (((stored[k + j] ^ static_cast<uint8_t>(b[j])) & 0xDFu) != 0 || stored[k + j] == 0) break;
        if (j < bLength || stored[k + j] != 0) continue;
        return i;
    }
    return -1;
}
