#include "engine/link/enginelistener.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/link/linktokens.h"

namespace {

// A following number switches the flag: 1 or more sets it, less clears it. A
// token that holds no number leaves the flag as it is.
void switchFlag(elLinkTokenReader& reader, uint32_t flag)
{
    std::string token;
    if (!reader.next(token))
        return;
    char* end = nullptr;
    const float n = std::strtof(token.c_str(), &end);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (!graphics || end == token.c_str() || std::isnan(n))
        return;
    if (n >= 1.0f)
        graphics->debugFlags |= flag;
    else
        graphics->debugFlags &= ~flag;
}

}  // namespace

bool elSceneLinkEngineListener::handleCommand(const char* line)
{
    elLinkTokenReader reader(line);
    std::string command;
    reader.command(command);
    if (command == "MEMSTAT") {
        switchFlag(reader, kMemoryOverlayFlag);
        return true;
    }
    if (command == "PERFBAR") {
        switchFlag(reader, kPerformanceBarFlag);
        return true;
    }
    if (command == "mipbias") {
        std::string material, value;
        if (!reader.next(material) || !reader.next(value))
            return false;
        const float bias = elLinkTokenFloat(value);
        if (!std::isfinite(bias))
            return true;
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
            graphics->setMaterialMipBias(material.c_str(), bias);
        return true;
    }
    return false;
}
