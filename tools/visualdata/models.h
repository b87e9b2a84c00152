// The sample models of the visual data tool: cubes with material parameters,
// props with nodes, turntables, split tracks with their visibility, sky domes
// and emit-shape pyramids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bdaewriter.h"

namespace visualdata {

// Material parameters "<name>=<value>" (one float, type 2) or
// "<name>=<v>,<v>,<v>,<v>" (four floats, type 4); false for anything else.
bool parseParameters(const std::vector<std::string>& args, std::vector<bdaeWriterParameter>& out);
bool cube(const std::string& name, const std::string& texture, uint32_t rgba,
          const std::vector<bdaeWriterParameter>& parameters = {});
bool prop(const std::string& name, const std::string& texture, uint32_t rgba, const std::vector<std::string>& nodes);
// A turntable: a flat square platform of that half width below y = 0 and empty
// named nodes (the bays its animation moves and the cars stand on).
bool turntable(const std::string& name, const std::string& texture, uint32_t rgba, float radius,
               const std::vector<std::string>& nodes);
// A cube track split by a ".p" into objects, 40 units apart along x.
bool track(const std::string& name, const std::vector<std::string>& objects);
bool sky(const std::string& name, const std::string& texture, uint32_t zenith, uint32_t horizon);
bool mesh(const std::string& name, float size);

}  // namespace visualdata
