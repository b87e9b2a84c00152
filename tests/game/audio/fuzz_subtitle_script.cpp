// Any text through the subtitle script lexer and the line reader: no crash, no hang,
// every token inside the script, at most the capped number of lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/audio/subtitle.h"
#include "game/audio/subtitlelexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    gaSubtitleLexer lexer(text, size);
    gaSubtitleToken token;
    size_t tokens = 0;
    do {
        lexer.next(token);
        if (token.start > size || token.length > size - token.start) std::abort();
        if (token.kind == gaSubtitleLexer::kNumber) (void)lexer.numberValue(token);
        if (++tokens > size + 2) std::abort();  // every token but the end consumes a character
    } while (token.kind != gaSubtitleLexer::kEnd);

    gaSubtitle subtitle;
    subtitle.loadScript(text, size);
    if (subtitle.lines.size() > gaSubtitle::kMaxLines) std::abort();
    subtitle.update(0.5f);
    subtitle.setVisible(true);
    (void)subtitle.getPageTime(3);
    return 0;
}
