// Writes test databases of the local online service: achievements with and without
// earned flags, boards empty or with more than ten entries, with and without the local
// user, friends with entries, awkward names, and more achievements than the game reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace onlineseeder {

// The fixture names, each a save folder holding "online.sqlite".
const std::vector<std::string>& fixtureNames();
// Writes one fixture into folder (made when missing) for the local user of the account.
bool writeFixture(const std::string& name, const std::string& folder, const std::string& account);
// Writes every fixture into folder/<name>.
bool writeFixtures(const std::string& folder, const std::string& account);

}  // namespace onlineseeder
