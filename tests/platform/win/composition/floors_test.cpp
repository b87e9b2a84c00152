// The game's floors: an area of game/ may include only the areas that the
// top-level PELMAR_AREAS list puts before it (game/base first). The include
// lines that still reach up are named one by one in upward_includes.txt beside
// this test; a new one fails here with its file and line, and a line that no
// longer reaches up must leave the list, so the list only shrinks. Below the
// game, engine/ and platform/ include nothing of it, and only the start-up
// (platform/win/main) sees the game's composition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path floorsRoot() {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    return fs::path(root ? root : ".");
}

std::string floorsText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's areas in the order PELMAR_AREAS gives them.
std::vector<std::string> gameAreas() {
    const std::string lists = floorsText(floorsRoot() / "CMakeLists.txt");
    std::vector<std::string> areas;
    const std::string opening = "set(PELMAR_AREAS";
    const size_t at = lists.find(opening);
    if (at == std::string::npos) return areas;
    const size_t begin = at + opening.size();
    const size_t end = lists.find(')', begin);
    std::istringstream words(lists.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    for (std::string word; words >> word;)
        if (word.rfind("game/", 0) == 0) areas.push_back(word);
    return areas;
}

// The area a path from the source root belongs to: the longest listed area
// that is a folder above it; empty when none is.
std::string areaOf(const std::vector<std::string>& areas, const std::string& path) {
    std::string best;
    for (const std::string& area : areas)
        if (path.rfind(area + "/", 0) == 0 && area.size() > best.size()) best = area;
    return best;
}

struct IncludeLine {
    std::string file;  // the including file, from the source root
    int line = 0;
    std::string header;  // the included header, as written
};

// The header a line includes with quotes, or empty.
std::string quotedInclude(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '#') return {};
    i = text.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || text.compare(i, 7, "include") != 0) return {};
    const size_t open = text.find('"', i + 7);
    if (open == std::string::npos || text.find_first_not_of(" \t", i + 7) != open) return {};
    const size_t close = text.find('"', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

bool isSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

// Every quoted include line of the sources under a folder of the source root.
std::vector<IncludeLine> includeLines(const std::string& folder) {
    std::vector<IncludeLine> found;
    const fs::path root = floorsRoot();
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        std::istringstream lines(floorsText(entry.path()));
        int number = 0;
        for (std::string text; std::getline(lines, text);) {
            ++number;
            std::string header = quotedInclude(text);
            if (!header.empty()) found.push_back({file, number, std::move(header)});
        }
    }
    return found;
}

// The allowed upward includes: "<including file> <included header>" a line;
// '#' starts a comment line.
std::multiset<std::string> allowList() {
    std::multiset<std::string> allowed;
    std::istringstream lines(floorsText(floorsRoot() / "tests/platform/win/composition/upward_includes.txt"));
    for (std::string text; std::getline(lines, text);) {
        if (text.empty() || text[0] == '#') continue;
        allowed.insert(text);
    }
    return allowed;
}

}  // namespace

TEST(GameFloors, TheAreaListNamesTheGamesLibrariesBaseFirst) {
    const std::vector<std::string> areas = gameAreas();
    ASSERT_FALSE(areas.empty()) << "PELMAR_AREAS lists no game area";
    EXPECT_EQ(areas.front(), "game/base");
    std::set<std::string> seen;
    for (const std::string& area : areas) {
        EXPECT_TRUE(seen.insert(area).second) << area << " is listed twice";
        EXPECT_TRUE(fs::exists(floorsRoot() / area / "CMakeLists.txt")) << area << " is listed but builds no library";
    }
}

// A source outside every listed area would escape the check below.
TEST(GameFloors, EveryGameSourceBelongsToAListedArea) {
    const std::vector<std::string> areas = gameAreas();
    ASSERT_FALSE(areas.empty());
    const fs::path root = floorsRoot();
    for (const auto& entry : fs::recursive_directory_iterator(root / "game")) {
        if (!entry.is_regular_file() || !isSource(entry.path())) continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        EXPECT_FALSE(areaOf(areas, file).empty()) << file << " lies in no area of PELMAR_AREAS";
    }
}

TEST(GameFloors, NoAreaIncludesAHigherOneBeyondTheAllowList) {
    const std::vector<std::string> areas = gameAreas();
    ASSERT_FALSE(areas.empty());
    std::map<std::string, size_t> order;
    for (size_t i = 0; i < areas.size(); ++i) order[areas[i]] = i;
    std::multiset<std::string> allowed = allowList();
    for (const IncludeLine& include : includeLines("game")) {
        const std::string from = areaOf(areas, include.file);
        const std::string to = areaOf(areas, include.header);
        if (from.empty() || to.empty() || order[to] <= order[from]) continue;
        const auto entry = allowed.find(include.file + " " + include.header);
        if (entry != allowed.end()) {
            allowed.erase(entry);
            continue;
        }
        ADD_FAILURE() << include.file << ":" << include.line << ": " << from << " includes " << include.header
                      << ", of " << to << ", which PELMAR_AREAS lists above it";
    }
    for (const std::string& stale : allowed)
        ADD_FAILURE() << "upward_includes.txt: \"" << stale << "\" no longer reaches up; take it off the list";
}

TEST(GameFloors, EngineAndPlatformIncludeNothingOfTheGame) {
    std::vector<IncludeLine> lines = includeLines("engine");
    for (IncludeLine& line : includeLines("platform")) lines.push_back(std::move(line));
    for (const IncludeLine& include : lines) {
        if (include.file.rfind("platform/win/main/", 0) == 0) continue;
        if (include.header.rfind("game/", 0) == 0)
            ADD_FAILURE() << include.file << ":" << include.line << ": includes " << include.header << " of the game";
        if (include.header.rfind("platform/win/main/", 0) == 0)
            ADD_FAILURE() << include.file << ":" << include.line << ": includes " << include.header << " of the start-up";
    }
}
