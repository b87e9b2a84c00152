// The skinned sample models of the visual data tool and their animations: a
// two-bone bar, a bone chain, the seated driver with its skeleton and the
// driver's pose animations.
#pragma once

#include <cstdint>
#include <string>

namespace visualdata {

// A two-bone skinned bar with its animation "<name>.anim.bdae".
bool skinned(const std::string& name, const std::string& texture, uint32_t rgba);
// A rigid bar turning about the vertical, with its animation (see rigs.cpp).
bool spinner(const std::string& name, const std::string& texture, uint32_t rgba, const float half[3], float height,
             float seconds);
bool chain(const std::string& name, const std::string& texture, uint32_t rgba, int bones);
// The seated driver or rider and its skeleton at rest.
bool person(const std::string& name, const std::string& texture, uint32_t rgba);
bool driverAnims(const std::string& folder);

}  // namespace visualdata
