// Fuzzing seeds of the physics readers, written at build time: ".bullet"
// object sets, ".hzc" collision models and ".btinfo" triangle-info files.
#pragma once

#include <string>

// Writes the seeds of one reader ("bullet", "hzc" or "btinfo") into folder.
// False for an unknown kind or a file that cannot be written.
bool writePhysicsSeeds(const std::string& kind, const std::string& folder);
