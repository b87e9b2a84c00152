// The one-pass scan of names (normalise, measure, hash) has a fast path and a
// portable one; both must give the same hash, length and normalised bytes for
// every text, wherever it lies in memory, and the table built on it must find
// exactly the names it holds.
#include "engine/core/names/tokenhash.h"
#include "engine/core/names/tokentable.h"
#include "engine/core/names/tokentextarena.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string normalised(const std::string& text, const elTokenFold& fold)
{
    std::string out = text;
    for (char& c : out) {
        if (fold.lower && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (fold.mapBackslash && c == '\\')
            c = fold.separator;
    }
    return out;
}

const elTokenFold kFolds[] = {
    {false, false, '\\'},  // taken as stored
    {true, true, '\\'},    // the usual kinds: lower-cased, backslash kept
    {true, true, '/'},
    {false, true, '/'},
};

// Bytes around the capitals' range, backslashes, slashes and high bytes.
std::string sampleText(size_t length, size_t seed)
{
    static const char kBytes[] = "@AZ[`az{\\/Mm_09\x80\xC1\xFF\x7F";
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(kBytes[(i * 7 + seed) % (sizeof(kBytes) - 1)]);
    return text;
}

void expectPathsAgree(const char* text, const elTokenFold& fold, const std::string& what)
{
    elTokenFolded fast, portable;
    const elTokenScan a = elTokenScanText(text, fold, &fast);
    const elTokenScan b = elTokenScanTextPortable(text, fold, &portable);
    const std::string expected = normalised(text, fold);
    ASSERT_EQ(a.length, expected.size()) << what;
    ASSERT_EQ(b.length, expected.size()) << what;
    ASSERT_EQ(a.hash, b.hash) << what;
    ASSERT_EQ(fast.kept, portable.kept) << what;
    ASSERT_EQ(fast.kept, expected.size() < kTokenKeptBytes) << what;
    if (fast.kept) {
        // The normalised text, its NUL and zero padding to a multiple of 32.
        const size_t end = (expected.size() / 32 + 1) * 32;
        std::vector<unsigned char> want(end, 0);
        std::memcpy(want.data(), expected.data(), expected.size());
        ASSERT_EQ(0, std::memcmp(fast.bytes, want.data(), end)) << what;
        ASSERT_EQ(0, std::memcmp(portable.bytes, want.data(), end)) << what;
    }
    // Without a place for the bytes, the same hash.
    EXPECT_EQ(elTokenScanText(text, fold, nullptr).hash, a.hash) << what;
    // The fast scan with the table-driven CRC, as on processors without the
    // instruction.
    elTokenFolded tableCrc;
    const elTokenScan c = elTokenScanFor(fold, false)(text, fold, &tableCrc);
    ASSERT_EQ(c.hash, a.hash) << what;
    ASSERT_EQ(c.length, a.length) << what;
    ASSERT_EQ(tableCrc.kept, fast.kept) << what;
}

TEST(TokenScan, FastAndPortablePathsAgreeOnEveryLengthAndPlacement)
{
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 17; ++n)
        lengths.push_back(n);
    for (size_t n : {31u, 32u, 33u, 254u, 255u, 256u, 257u, 300u})
        lengths.push_back(n);
    alignas(64) char buffer[400];
    for (size_t length : lengths)
        for (size_t misalign = 0; misalign < 16; ++misalign)
            for (const elTokenFold& fold : kFolds) {
                const std::string text = sampleText(length, misalign);
                std::memset(buffer, 'Q', sizeof(buffer));  // capitals after the NUL must not count
                std::memcpy(buffer + misalign, text.c_str(), length + 1);
                expectPathsAgree(buffer + misalign, fold,
                                 "length " + std::to_string(length) + " at +" + std::to_string(misalign) + " sep " +
                                     fold.separator);
            }
}

TEST(TokenScan, FoldedTextsHashAsTheirNormalisedCopies)
{
    // What the table relies on: a name as callers write it and its stored
    // (normalised) form hash alike.
    const elTokenFold usual{true, true, '/'};
    for (const char* text : {"Graphics\\Level_1\\PROP_7", "A", "\\\\", "MiXeD\\cAsE\\With\\Sixteen+Bytes", "\xC1Z"}) {
        const std::string stored = normalised(text, usual);
        EXPECT_EQ(elTokenScanText(text, usual, nullptr).hash, elTokenScanText(stored.c_str(), elTokenFold{}, nullptr).hash)
            << text;
    }
}

TEST(TokenScan, TextEndingAtTheEdgeOfMappedMemoryIsReadSafely)
{
    // A text whose NUL is the last byte before an unmapped page: the fast
    // path must not read past it into the page.
    const long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* bytes = static_cast<char*>(map);
    ASSERT_EQ(0, mprotect(bytes + page, size_t(page), PROT_NONE));
    auto arena = std::make_unique<elTokenTextArena>();
    elTokenTable table(elTokenTraits{false, true, '\\'}, "edge", arena.get());
    std::vector<int32_t> indices(40, -1);
    for (size_t length = 1; length < indices.size(); ++length) {
        indices[length] = table.addEntry(std::string(length, 'k').c_str());
        table.addUse(indices[length]);
    }
    for (size_t length = 0; length < indices.size(); ++length) {
        char* text = bytes + page - 1 - length;
        std::memset(text, 'K', length);
        text[length] = '\0';
        for (const elTokenFold& fold : kFolds)
            expectPathsAgree(text, fold, "edge, length " + std::to_string(length));
        EXPECT_EQ(table.findText(text), indices[length]) << length;
        std::memset(text, 'k', length);
        EXPECT_EQ(table.find(text), indices[length]) << length;
    }
    munmap(map, size_t(page) * 2);
}

TEST(TokenScan, TableFindsExactlyItsNamesAcrossLengthsAndNearMisses)
{
    auto arena = std::make_unique<elTokenTextArena>();
    elTokenTable table(elTokenTraits{false, true, '\\'}, "scan", arena.get());
    std::vector<std::string> names;
    for (size_t n = 1; n <= 17; ++n)
        names.push_back(std::string(n, 'a'));  // each a prefix of the next
    names.push_back(std::string(300, 'b'));    // longer than the kept bytes
    names.push_back(std::string(299, 'b') + "c");
    std::vector<int32_t> indices;
    for (const std::string& name : names) {
        indices.push_back(table.addEntry(name.c_str()));
        table.addUse(indices.back());
    }
    for (size_t i = 0; i < names.size(); ++i) {
        std::string upper = names[i];
        for (char& c : upper)
            c = static_cast<char>(c - 32);
        EXPECT_EQ(table.find(names[i].c_str()), indices[i]) << names[i].size();
        EXPECT_EQ(table.findText(upper.c_str()), indices[i]) << names[i].size();
        EXPECT_EQ(table.find(upper.c_str()), -1) << "find takes normalised texts as they are";
    }
    EXPECT_EQ(table.find(std::string(18, 'a').c_str()), -1);
    EXPECT_EQ(table.find(std::string(16, 'a').append("b").c_str()), -1);
    EXPECT_EQ(table.find(std::string(301, 'b').c_str()), -1);
    EXPECT_EQ(table.find(std::string(299, 'b').c_str()), -1);
    EXPECT_EQ(table.find((std::string(299, 'b') + "d").c_str()), -1);
    EXPECT_EQ(table.findText((std::string(299, 'B') + "C").c_str()), indices.back());
}

TEST(TokenScan, TablesFindTheSameNamesWithEitherCrcForm)
{
    // Short names (looked up inline), long ones, a case-sensitive kind and a
    // mapping one; then near misses. The instruction's and the table's CRC
    // give the same hashes, so a table can switch at any time.
    const elTokenTraits kinds[] = {{false, true, '\\'}, {true, false, '/'}, {false, true, '/'}};
    for (const elTokenTraits& traits : kinds) {
        auto arena = std::make_unique<elTokenTextArena>();
        elTokenTable table(traits, "crc", arena.get());
        std::vector<std::string> names;
        for (int i = 0; i < 300; ++i)
            names.push_back("Models\\Set_" + std::to_string(i % 7) + "\\Piece" + std::string(size_t(i % 45), 'x') +
                            std::to_string(i));
        std::vector<int32_t> indices;
        for (const std::string& name : names) {
            indices.push_back(table.addEntry(table.normalise(name.c_str()).c_str()));
            table.addUse(indices.back());
        }
        for (bool instruction : {true, false, true}) {
            table.useCrcInstruction(instruction);
            for (size_t i = 0; i < names.size(); ++i) {
                ASSERT_EQ(table.findText(names[i].c_str()), indices[i]) << names[i] << " " << instruction;
                ASSERT_EQ(table.find(table.normalise(names[i].c_str()).c_str()), indices[i]) << names[i];
                ASSERT_EQ(table.findText((names[i] + "y").c_str()), -1) << names[i];
                ASSERT_EQ(table.findText(names[i].substr(0, names[i].size() - 1).c_str()) == indices[i], false) << names[i];
            }
        }
    }
}

}  // namespace
