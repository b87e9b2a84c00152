// Makes the string tables of the sample data, or the string-table fuzzer's seeds.
//   pelmar_stringtable <data root> <source.txt>...   writes <data root>/strings/...
//   pelmar_stringtable --seeds <folder>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/stringtable/stringtablewriter.h"

int main(int argc, char** argv) {
    std::string error;
    // With --seeds and exactly one folder, only the fuzz seeds are written and no data root is
    // used.
    if (argc == 3 && std::string(argv[1]) == "--seeds") {
        if (!writeStringTableSeeds(argv[2], error)) {
            std::fprintf(stderr, "pelmar_stringtable: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: pelmar_stringtable <data root> <source.txt>... | --seeds <folder>\n");
        return 2;
    }
    stringTable table;
    // All sources are parsed, in command-line order, into one table, so keys must be unique across
    // files. The first failure stops the run before anything is written.
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pelmar_stringtable: cannot read %s\n", argv[i]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (!parseStringSource(text.str(), argv[i], table, error)) {
            std::fprintf(stderr, "pelmar_stringtable: %s\n", error.c_str());
            return 1;
        }
    }
    // Runs only once every source has parsed. argv[1] is the root under which strings/ is created.
    if (!writeStringTable(table, argv[1], error)) {
        std::fprintf(stderr, "pelmar_stringtable: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
