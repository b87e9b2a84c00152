// Wave-batch manifests: one entry a line, as key=value words, '#' starts a comment.
//   entry=<name> codec=pcm|adpcm rate=<Hz> channels=1|2 [blockalign=<bytes>]
//   source=tone|sweep|noise seconds=<s> level=<0..1> [freq=<Hz>] [to=<Hz>] [seed=<n>]
//   [markers=<a>,<b>,...]
#pragma once
#include <string>
#include <vector>

#include "tools/wavebatch/wavebatchwriter.h"

// False with a message naming the line for anything it cannot read.
bool parseManifest(const std::string& text, std::vector<WaveBatchEntry>& entries, std::string& error);
