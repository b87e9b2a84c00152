// savewriter: writes "save.bin" profiles from a text description, dumps a
// file's fields, and writes the fixture set.
//   savewriter write <description.txt> <out.bin>
//   savewriter dump <file> <itemCount> <eventCount>
//   savewriter fixtures <folder> <itemCount> <eventCount>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/savewriter.h"

namespace {

// Binary mode keeps every byte as it is; false only when the file cannot be opened.
bool readAll(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Replaces any existing file; the result is the stream state after writing, false when opening or
// writing failed.
bool writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Status 2 marks wrong arguments; the commands use 1 for a failed read, parse or write.
int usage() {
    std::fprintf(stderr,
                 "usage: savewriter write <description.txt> <out.bin>\n"
                 "       savewriter dump <file> <itemCount> <eventCount>\n"
                 "       savewriter fixtures <folder> <itemCount> <eventCount>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    // Each command needs its exact argument count; anything else ends in usage.
    if (command == "write" && argc == 4) {
        std::string text, error;
        if (!readAll(argv[2], text)) {
            std::fprintf(stderr, "savewriter: cannot read %s\n", argv[2]);
            return 1;
        }
        std::vector<uint8_t> file;
        if (!savewriter::writeFromText(text, file, error)) {
            std::fprintf(stderr, "savewriter: %s\n", error.c_str());
            return 1;
        }
        // Nothing is written when parsing or encoding fails.
        return writeAll(argv[3], file) ? 0 : 1;
    }
    if (command == "dump" && argc == 5) {
        std::string bytes;
        if (!readAll(argv[2], bytes)) {
            std::fprintf(stderr, "savewriter: cannot read %s\n", argv[2]);
            return 1;
        }
        std::vector<uint8_t> file(bytes.begin(), bytes.end());
        // Counts are not checked: text that is not a number gives 0, and they must match the
        // counts the file was written with.
        std::string text = savewriter::dumpFile(file, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                                                static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
        std::fputs(text.c_str(), stdout);
        // Damage in the file shows in the dump text, not in the status.
        return 0;
    }
    if (command == "fixtures" && argc == 5) {
        // The folder is not created here; a missing one makes the first write fail with status 1,
        // and files written before a failure stay.
        auto fixtures = savewriter::makeFixtures(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                                                 static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
        for (const auto& [name, bytes] : fixtures) {
            if (!writeAll(std::string(argv[2]) + "/" + name + ".bin", bytes)) return 1;
        }
        return 0;
    }
    return usage();
}
