#pragma once
// The common text form of the timed scripts that drive unattended runs (the
// scripted pad and the scripted keyboard): one entry a line, words separated
// by blanks, the first word a time in seconds on the game's clock. Text after
// '#' is a comment; blank lines are skipped. Each script reads its own words.
#include <string>
#include <vector>

namespace host {

// One line that holds words: its number in the text (from 1) and its words.
struct TimedScriptLine {
    int number = 0;
    std::vector<std::string> words;
};

// The lines of a script that hold words, in order, comments removed.
std::vector<TimedScriptLine> splitTimedScript(const std::string& text);

// A time or a length in seconds: the whole word a finite number, not negative.
bool readScriptSeconds(const std::string& word, double& out);

// The whole text of a script file; false when it cannot be read.
bool readTimedScriptFile(const char* path, std::string& text);

}  // namespace host
