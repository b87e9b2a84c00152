// Level scenery of the visual data tool: boxes placed as the nodes of one
// model per name, each with its own material, and models written again
// under a second name.
#pragma once

#include <string>
#include <vector>

namespace visualdata {

bool block(const std::string& name, const std::vector<std::string>& args);
bool alias(const std::string& name, const std::string& model);
// Keeps the block models and their aliases; false (with a message naming the
// manifest) for an alias of no block model.
bool writeBlockModels(const std::string& manifest);

}  // namespace visualdata
