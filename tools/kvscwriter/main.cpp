// pelmar_kvscwriter <source.scene> <output.kvsc>
// Turns a text scene description into a scene file; see tools/kvscwriter.h for
// the text form.
// pelmar_kvscwriter --fault <fault name> <source.scene> <output.kvsc>
// The same, damaged in the named way (kvscFaultName), for fuzzing seeds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/kvscwriter.h"

// --fault is accepted only as the first argument with exactly five arguments. After the match,
// argv is shifted by two so that argv[1] and argv[2] are the source and output, as in the plain
// form. Usage errors and unknown faults exit with 2; read, parse and write failures exit with 1.
int main(int argc, char** argv)
{
    kvscFault fault = kvscFault::none;
    if (argc == 5 && std::strcmp(argv[1], "--fault") == 0) {
        bool known = false;
        // Every fault is compared against the name, with no early exit.
        for (kvscFault f : allKvscFaults())
            if (std::strcmp(kvscFaultName(f), argv[2]) == 0) {
                fault = f;
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "%s: no such fault\n", argv[2]);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--fault <name>] <source.scene> <output.kvsc>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    // The source is read as raw bytes; the parser strips CRs itself.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kvscScene scene;
    std::string error;
    if (!parseKvscText(text, scene, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = writeKvsc(scene, fault);
    const std::filesystem::path out(argv[2]);
    std::error_code ec;
    // A directory creation error is held in ec, not reported here; it shows up when the write
    // fails.
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path(), ec);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state after the write catches both a file that failed to open and a failed write.
    if (!file) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
