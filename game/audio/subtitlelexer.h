// The tokenizer of subtitle scripts: a script is a localised text in which "<t>"
// tags give the start time of the text that follows and "[a b c]" blocks give the
// times of tutorial pictures. Everything else that is not a symbol is a text run.
// Faults are recorded (message, line, column) and passed over; nothing is thrown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct gaSubtitleToken {
    int32_t kind = 0;
    size_t start = 0;  // offset in the script
    size_t length = 0;
};

class gaSubtitleLexer {
public:
    enum Kind : int32_t {
        kComment = 0,
        kMinus = 1,
        kPlus = 2,
        kStar = 3,
        kSlash = 4,
        kPercent = 5,
        kCaret = 6,
        kColon = 7,
        kDot = 8,
        kConcat = 9,
        kEllipsis = 10,
        kHash = 11,
        kAssign = 12,
        kEqual = 13,
        kNotEqual = 14,
        kLess = 15,
        kLessEqual = 16,
        kGreater = 17,
        kGreaterEqual = 18,
        kBraceOpen = 19,
        kBraceClose = 20,
        kParenOpen = 21,
        kParenClose = 22,
        kBracketOpen = 23,
        kBracketClose = 24,
        kComma = 25,
        kSemicolon = 26,
        kText = 28,
        kNumber = 29,
        kEnd = 30,
        kError = 31,
        kScanning = 32,
    };
    static constexpr size_t kMaxErrorChars = 1023;
    static constexpr size_t kRunStopCount = 4;

    gaSubtitleLexer(const char* script, size_t length);

    // The next token; at the end of the script every call gives kEnd.
    void next(gaSubtitleToken& token);
    // The token's characters.
    std::string text(const gaSubtitleToken& token) const;
    // A number token's value: decimal with optional fraction and exponent, a
    // trailing "f" ignored. Kept as is: hexadecimal numbers read 0.
    double numberValue(const gaSubtitleToken& token) const;

    const std::string& errorMessage() const { return m_error; }
    int32_t errorCount() const { return m_errors; }
    int32_t errorColumn() const { return m_errorColumn; }
    int32_t line() const { return m_line; }

private:
    // Reads the rest of a number whose first character was consumed at `start`.
    void readNumber(gaSubtitleToken& token, size_t start);
    // Records a formatted message (at most kMaxErrorChars) at the given column.
    void setError(int32_t column, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool atEnd() const { return m_cursor >= m_end; }
    char peek(size_t ahead = 0) const { return m_cursor + ahead < m_end ? m_script[m_cursor + ahead] : '\0'; }
    bool has(size_t ahead) const { return m_cursor + ahead < m_end; }
    // Consumes one character, keeping line and column.
    char advance();
    void error(gaSubtitleToken& token, size_t at);
    // Where a text run starting at `from` ends: the next newline, carriage return,
    // '<' or '[' (or the end of the script).
    size_t runEnd(size_t from);
    void findStop(size_t which, size_t from);

    const char* m_script;
    size_t m_cursor = 0;
    size_t m_end = 0;
    size_t m_lineStart = 0;
    int32_t m_line = 1;
    int32_t m_column = 0;
    std::string m_error;
    size_t m_errorLineStart = 0;
    int32_t m_errorColumn = 0;
    int32_t m_errors = 0;
    // The next place of each run stop at or after the cursor it was searched from.
    size_t m_nextStop[kRunStopCount];
};
