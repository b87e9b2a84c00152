// Factories of the small trigger kinds: air circle, bloom, death plane,
// drag-race end and parachute zone, drift points, reverb, scene and snapshot.
#pragma once

#include <string>
#include <vector>

struct gaTriggerFactoryEntry;

void addSmallKindFactories(std::vector<gaTriggerFactoryEntry>& out);

// A path from scene data that names a file inside the packs: refused (false,
// with the reader's diagnostic) when it is absolute, carries a drive or host
// prefix ("raw:", "hst:", "c:"), climbs with "..", or is `limit` characters
// or longer.
class gaTriggerPropertyReader;
bool checkPackPath(gaTriggerPropertyReader& reader, const char* key, const std::string& path, size_t limit);
