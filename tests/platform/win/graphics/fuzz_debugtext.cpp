// Debug text records with any bytes, colour codes, rows, positions and box
// commands go through the quad builder (no device). The input is a list of
// records separated by '|': four header bytes (column, row, colour code and
// a position switch with its coordinates) followed by the text. The quads
// written must be exactly the quads counted, in buffers of exactly that size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/graphics/passes/debugtextquads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> texts;
    std::vector<wsDebugTextRecord> records;
    size_t i = 0;
    while (i < size && records.size() < 512) {
        wsDebugTextRecord r;
        const uint8_t h[4] = {i < size ? data[i] : uint8_t(0), i + 1 < size ? data[i + 1] : uint8_t(0),
                              i + 2 < size ? data[i + 2] : uint8_t(0), i + 3 < size ? data[i + 3] : uint8_t(0)};
        i += 4;
        r.column = int32_t(h[0]) - 'A';
        r.row = (int32_t(h[1]) - 'A') * 2;
        r.colourCode = int32_t(int8_t(h[2])) * 3;
        r.positioned = (h[3] & 1) ? 1 : 0;
        r.x = float(int32_t(h[3]) * 37 - 2000);
        r.y = float(int32_t(h[3]) * 11 - 500);
        std::string text;
        while (i < size && data[i] != '|') text.push_back(char(data[i++]));
        ++i;
        texts.push_back(text);
        records.push_back(r);
    }
    for (size_t k = 0; k < records.size(); ++k) records[k].text = texts[k].c_str();

    for (int32_t rows : {70, 0, -1}) {
        const uint32_t count = countDebugTextQuads(records.data(), records.size(), rows);
        std::vector<wsScreenVertex> vertices(size_t(count) * 4);
        std::vector<uint32_t> indices(size_t(count) * 6);
        const uint32_t written = buildDebugTextQuads(records.data(), records.size(), rows, vertices.data(),
                                                     indices.data(), 7, count);
        if (written != count) std::abort();
        for (uint32_t idx : indices)
            if (idx < 7 || idx >= 7 + count * 4) std::abort();
        // A smaller room is never overrun.
        if (count > 1) {
            std::vector<wsScreenVertex> few(size_t(count / 2) * 4);
            std::vector<uint32_t> fewIndices(size_t(count / 2) * 6);
            if (buildDebugTextQuads(records.data(), records.size(), rows, few.data(), fewIndices.data(), 0,
                                    count / 2) != count / 2)
                std::abort();
        }
    }
    for (const std::string& t : texts) {
        int32_t box[4];
        parseBoxCommand(t.c_str(), box);
    }
    return 0;
}
