// A string table in memory: keys written with the string-table writer and served to
// the string manager through the in-memory file manager.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/stringmanager.h"
#include "support/memoryfiles.h"
#include "tools/stringtable/stringtablewriter.h"

struct stringFixture {
    memoryFileManager files;
    stringTable table;

    // Parses source lines (the writer's text format); fails the test on an error.
    void addSource(const std::string& source) {
        std::string error;
        if (!parseStringSource(source, "fixture", table, error)) throw std::runtime_error(error);
    }
    // Writes tokens.dat and every group file of every language into the file manager.
    void publish() {
        files.add("strings/tokens.dat", writeTokensDat(table));
        for (uint32_t g = 0; g < table.groupNames.size(); ++g)
            for (const std::string& language : table.languages)
                files.add("strings/" + table.groupNames[g] + "/" + language + ".str", writeGroupFile(table, g, language));
    }
};
