/*
 * Splits the fed bytes into Ogg pages, checking each page's checksum, and follows each logical
 * stream's packets through the lacing values so that its third packet, the setup header, is
 * gathered whole. When that packet closes, setupValues walks its codebook headers with a
 * least-significant-bit-first reader and sums entries times dimensions. A sum over
 * kMaxSetupValues, a setup over kMaxSetupBytes or more than kMaxStreams streams at once sets a
 * reason that sticks until reset. Bytes of an unfinished page wait in m_pending for the next feed.
 */
#include "platform/win/audio/vorbissetupguard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The table entry for one byte: the byte is placed in the top bits and shifted out
// most-significant-bit first through eight steps.
uint32_t crcTable(uint32_t index) {
    uint32_t r = index << 24;
    for (int i = 0; i < 8; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
    return r;
}

// The Ogg page checksum, taken with the checksum field as zeros.
uint32_t pageCrc(const uint8_t* p, size_t n) {
    // Built once, on the first call.
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) t[i] = crcTable(i);
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // Bytes 22 to 25 hold the stored checksum, so they count as zero.
        const uint8_t b = (i >= 22 && i < 26) ? 0 : p[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xff];
    }
    return crc;
}

// For example, the bytes 01 02 00 00 give 513.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Least-significant-bit-first reader over a packet, as the Vorbis packing is.
struct bitReader {
    const uint8_t* data;
    size_t bytes;
    uint64_t pos = 0;
    bool over = false;
    // The first bit read becomes bit 0 of the result. Running past the end sets over and returns
    // 0, and the bits already gathered are dropped.
    uint32_t read(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            if (pos >= bytes * 8) {
                over = true;
                return 0;
            }
            v |= static_cast<uint32_t>((data[pos >> 3] >> (pos & 7)) & 1) << i;
            ++pos;
        }
        return v;
    }
    void skip(uint64_t bits) {
        // The remaining bits are compared instead of adding to pos, so a huge count cannot
        // overflow. An oversized skip leaves pos at the end.
        if (bits > bytes * 8 - std::min<uint64_t>(pos, bytes * 8)) {
            over = true;
            pos = bytes * 8;
            return;
        }
        pos += bits;
    }
};

// The bit width of v. ilog(0) is 0, ilog(1) is 1 and ilog(5) is 3.
int ilog(uint32_t v) {
    int r = 0;
    while (v) {
        ++r;
        v >>= 1;
    }
    return r;
}

// The largest r with r^dim <= entries (the lattice size of a type 1 lookup).
uint64_t latticeValues(uint32_t entries, uint32_t dim) {
    auto fits = [&](uint64_t r) {
        uint64_t acc = 1;
        for (uint32_t i = 0; i < dim; ++i) {
            acc *= r;
            if (acc > entries) return false;
        }
        return true;
    };
    // For entries 100 and dim 2, pow gives 10. fits(10) holds (100 <= 100) and fits(11) fails
    // (121), so the result is 10. The two loops correct any rounding in pow.
    uint64_t r = static_cast<uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dim)));
    while (r > 0 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return r;
}

}  // namespace

uint64_t wsVorbisSetupGuard::setupValues(const uint8_t* packet, size_t n) {
    // Anything that is not a setup packet declares nothing.
    if (n < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return 0;
    bitReader in{packet + 7, n - 7};
    // Between 1 and 256 codebooks.
    const uint32_t books = in.read(8) + 1;
    uint64_t total = 0;
    for (uint32_t b = 0; b < books && !in.over; ++b) {
        // At the first codebook without the sync value, the sum so far is returned.
        if (in.read(24) != 0x564342u) break;
        const uint32_t dim = in.read(16);
        const uint32_t entries = in.read(24);
        if (in.over) break;
        // A zero dimension still counts each entry once.
        total += static_cast<uint64_t>(entries) * std::max<uint32_t>(dim, 1);
        if (in.read(1)) {
            // Ordered lengths: runs of entries per length.
            uint32_t length = in.read(5) + 1;
            uint32_t at = 0;
            while (at < entries && !in.over) {
                // Each run is read with as many bits as the entries still left need. With 8
                // entries left, that is 4 bits.
                const uint32_t run = in.read(ilog(entries - at));
                if (run > entries - at || length > 32) return total;
                at += run;
                ++length;
            }
        } else {
            const bool sparse = in.read(1) != 0;
            for (uint32_t e = 0; e < entries && !in.over; ++e) {
                if (sparse && !in.read(1)) continue;
                in.read(5);
            }
        }
        const uint32_t lookup = in.read(4);
        if (lookup == 0) continue;
        // Lookup types above 2 end the walk.
        if (lookup > 2 || in.over) break;
        in.skip(64);  // minimum and delta
        const uint32_t valueBits = in.read(4) + 1;
        in.read(1);
        uint64_t values = 0;
        if (lookup == 1) {
            // A lattice needs at least one dimension.
            if (dim == 0) break;
            values = latticeValues(entries, dim);
        } else {
            values = static_cast<uint64_t>(entries) * dim;
        }
        // Skips the packed values. A skip past the end sets over, which ends the loop.
        in.skip(values * valueBits);
    }
    return total;
}

void wsVorbisSetupGuard::reset() {
    m_pending.clear();
    m_streams.clear();
    m_reason = nullptr;
}

bool wsVorbisSetupGuard::feed(const uint8_t* bytes, size_t n) {
    // A refusal sticks: later bytes are not even kept.
    if (m_reason) return false;
    m_pending.insert(m_pending.end(), bytes, bytes + n);
    size_t at = 0;
    while (!m_reason) {
        // Find the next capture pattern; keep a tail that may begin one.
        const uint8_t* base = m_pending.data();
        size_t left = m_pending.size() - at;
        const uint8_t* found = nullptr;
        for (size_t i = 0; i + 4 <= left; ++i)
            if (std::memcmp(base + at + i, "OggS", 4) == 0) {
                found = base + at + i;
                break;
            }
        if (!found) {
            // No page start was found. Only the last three bytes are kept, as they may begin a
            // split capture pattern.
            at = m_pending.size() - std::min<size_t>(left, 3);
            break;
        }
        at = static_cast<size_t>(found - base);
        left = m_pending.size() - at;
        // Until the header, lacing values and body are all present, the loop stops and keeps the
        // bytes from the capture pattern on.
        if (left < 27) break;
        const size_t segments = found[26];
        if (left < 27 + segments) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += found[27 + i];
        if (left < 27 + segments + body) break;
        // The version byte must be zero and the checksum must match.
        if (found[4] != 0 || pageCrc(found, 27 + segments + body) != le32(found + 22)) {
            ++at;  // not a page: look again one byte on, as the Ogg layer does
            continue;
        }
        page(found, 27 + segments, body);
        at += 27 + segments + body;
    }
    // Drops everything before the first byte still needed.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
    return !m_reason;
}

void wsVorbisSetupGuard::page(const uint8_t* p, size_t headerBytes, size_t bodyBytes) {
    // Flag bit 1 marks a continued packet, bit 2 a stream start and bit 4 a stream end. The serial
    // is at offset 14 and the page sequence number at 18.
    const uint8_t flags = p[5];
    const uint32_t serial = le32(p + 14);
    const uint32_t number = le32(p + 18);
    auto it = std::find_if(m_streams.begin(), m_streams.end(), [&](const stream& s) { return s.serial == serial; });
    if (flags & 2) {
        // A stream begins (again): its packets count from zero.
        if (it == m_streams.end()) {
            if (m_streams.size() >= kMaxStreams) {
                refuse("too many interleaved streams");
                return;
            }
            m_streams.emplace_back();
            it = m_streams.end() - 1;
        }
        *it = stream{};
        it->serial = serial;
        it->nextPage = number;
    }
    // Pages of streams not being followed are ignored.
    if (it == m_streams.end()) return;  // pages of a stream whose start was not seen
    stream& s = *it;
    bool skipContinued = false;
    if (number != s.nextPage) {
        // A lost page: the open packet is gone.
        s.partial = false;
        s.setup.clear();
    }
    s.nextPage = number + 1;
    // Without an open packet, the continued data that begins this page is skipped up to its first
    // segment shorter than 255.
    if ((flags & 1) && !s.partial) skipContinued = true;
    const uint8_t* lacing = p + 27;
    const uint8_t* body = p + headerBytes;
    const size_t segments = headerBytes - 27;
    for (size_t i = 0; i < segments && !m_reason; ++i) {
        const uint8_t len = lacing[i];
        if (skipContinued) {
            body += len;
            if (len < 255) skipContinued = false;
            continue;
        }
        // Only the third packet, index 2, is collected. Its size is bounded before each append.
        if (s.packet == 2) {
            if (s.setup.size() + len > kMaxSetupBytes) {
                refuse("setup header too large");
                return;
            }
            s.setup.insert(s.setup.end(), body, body + len);
        }
        body += len;
        // A segment of 255 bytes means the packet goes on.
        s.partial = len == 255;
        if (len < 255) {
            if (s.packet == 2 && setupValues(s.setup.data(), s.setup.size()) > kMaxSetupValues)
                refuse("setup header declares too many codebook values");
            s.setup.clear();
            s.setup.shrink_to_fit();
            // The counter stops at 3, so no later packet is taken for the setup header.
            if (s.packet < 3) ++s.packet;
        }
    }
    (void)bodyBytes;
    // A stream's end frees its slot for another stream.
    if (flags & 4) m_streams.erase(it);
}
