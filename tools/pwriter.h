// Writer of ".p" visibility-set files, for tests and the sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pWriterCell {
    float centre[3] = {0, 0, 0};
    float min[3] = {-1, -1, -1};
    float max[3] = {1, 1, 1};
    std::vector<uint8_t> visible;  // per object
};

struct pWriterFile {
    uint16_t magic = 512;
    uint16_t flag = 0;
    std::string secondName;
    std::vector<std::string> objects;
    std::vector<pWriterCell> cells;
};

// Box cells become their six planes: below 0 inside for planes 0, 2, 4 (the
// maximum faces), at least 0 for 1, 3, 5 (the minimum faces).
std::vector<uint8_t> writePFile(const pWriterFile& file);
