// A bit set of 32-bit words that can grow but never shrinks.
// Bit i is bit (i & 31) of word i >> 5, least significant bit first.
#pragma once

#include <cstdint>

class elBitArray {
public:
    elBitArray() = default;
    ~elBitArray();
    elBitArray(const elBitArray&) = delete;
    elBitArray& operator=(const elBitArray&) = delete;

    // A new zeroed block of (n + 31) / 32 words; an owned earlier block is
    // freed first.
    void init(uint32_t n);

    // n = 0 frees everything; growing keeps the bits and zeroes the new ones;
    // a smaller n changes nothing.
    void resize(uint32_t n);

    bool test(uint32_t i) const { return (m_words[i >> 5] >> (i & 31)) & 1u; }
    void set(uint32_t i) { m_words[i >> 5] |= 1u << (i & 31); }
    void clear(uint32_t i) { m_words[i >> 5] &= ~(1u << (i & 31)); }

    uint32_t* words() { return m_words; }
    const uint32_t* words() const { return m_words; }
    uint32_t bitCount() const { return m_bitCount; }
    uint32_t wordCount() const { return m_wordCount; }
    bool ownsWords() const { return m_ownsWords; }

private:
    static uint32_t wordsFor(uint32_t n) { return static_cast<uint32_t>((uint64_t(n) + 31) / 32); }
    void freeWords();

    uint32_t* m_words = nullptr;
    uint32_t m_bitCount = 0;
    uint32_t m_wordCount = 0;
    bool m_ownsWords = false;
};
