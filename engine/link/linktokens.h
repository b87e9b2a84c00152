// The live link's one tokenising rule, shared by every command reader.
//
// Separators (spaces, tabs, carriage returns, line feeds and commas) are
// skipped; the token is then the text up to the next space or the end of the
// line. A token is present when the reader consumed at least one character,
// so a trailing separator gives an empty token. A command word keeps at most
// 63 characters and every other token at most 255: the rest of a longer token
// is consumed and dropped. Numbers are read from the start of a token; what
// follows the number is ignored and a token without a number reads 0, so
// "1, 2, 3" reads as "1 2 3".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class elLinkTokenReader {
public:
    static constexpr size_t kCommandLength = 63;
    static constexpr size_t kTokenLength = 255;

    explicit elLinkTokenReader(const char* text) : cursor(text ? text : "") {}

    // The next token into out; false (out emptied) when nothing was left.
    bool next(std::string& out, size_t limit = kTokenLength);
    // The command word: the first token cut at 63 characters.
    bool command(std::string& out) { return next(out, kCommandLength); }
    // The next token as a number by the "%d" or "%f" rule; false when absent.
    bool nextInt(int32_t& out);
    bool nextFloat(float& out);
    // The text not read yet.
    const char* rest() const { return cursor; }

private:
    const char* cursor;
};

// The leading number of a token; 0 when the token holds none. Integers out of
// range are held at the nearest 32-bit value.
int32_t elLinkTokenInt(const std::string& token);
float elLinkTokenFloat(const std::string& token);
