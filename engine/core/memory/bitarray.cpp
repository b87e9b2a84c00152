/*
 * Manages elBitArray's word block: freeWords deletes it only when owned, and growth moves the old
 * words into a larger zeroed block.
 */
#include "engine/core/memory/bitarray.h"

#include <cstring>

elBitArray::~elBitArray() { freeWords(); }

void elBitArray::freeWords()
{
    if (m_ownsWords)
        delete[] m_words;
    m_words = nullptr;
    m_ownsWords = false;
}

void elBitArray::init(uint32_t n)
{
    // Freeing an owned earlier block first: re-initialising must not leak.
    freeWords();
    const uint32_t words = wordsFor(n);
    // n = 0 allocates nothing and leaves the words null.
    m_words = words ? new uint32_t[words]() : nullptr;
    m_bitCount = n;
    m_wordCount = words;
    m_ownsWords = true;
}

void elBitArray::resize(uint32_t n)
{
    if (n == 0) {
        freeWords();
        m_bitCount = 0;
        m_wordCount = 0;
        return;
    }
    if (m_bitCount == 0) {
        init(n);
        return;
    }
    if (n <= m_bitCount)
        return;
    const uint32_t words = wordsFor(n);
    uint32_t* grown = new uint32_t[words]();
    // Growing 40 bits to 100 copies 2 old words into 4; words 2 and 3 stay zero.
    std::memcpy(grown, m_words, sizeof(uint32_t) * wordsFor(m_bitCount));
    freeWords();
    m_words = grown;
    m_ownsWords = true;
    m_bitCount = n;
    m_wordCount = words;
}
