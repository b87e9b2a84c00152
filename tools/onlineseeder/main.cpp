// onlineseeder: writes test databases of the local online service.
//   onlineseeder fixtures <folder> <account>   every fixture into <folder>/<name>/
//   onlineseeder write <name> <folder> <account>
#include <cstdio>
#include <cstring>

#include "tools/onlineseeder.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "fixtures") == 0)
        return onlineseeder::writeFixtures(argv[2], argv[3]) ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "write") == 0)
        return onlineseeder::writeFixture(argv[2], argv[3], argv[4]) ? 0 : 1;
    std::fprintf(stderr, "usage: onlineseeder fixtures <folder> <account>\n"
                         "       onlineseeder write <name> <folder> <account>\nfixtures:");
    for (const auto& name : onlineseeder::fixtureNames()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}
