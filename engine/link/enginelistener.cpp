#include "engine/link/enginelistener.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/link/linktokens.h"

namespace {

constexpr const char* kOk = "OK\r\n;";

// A following number switches the flag: 1 or more sets it, less clears it.
// Answered "OK" when done (nothing to do without a value); a token that holds
// no number is refused, the flag left as it is, and the line gets the link's
// error reply.
void switchFlag(elLinkTokenReader& reader, uint32_t flag)
{
    std::string token;
    if (!reader.next(token)) {
        elSceneLink::send(kOk);
        return;
    }
    char* end = nullptr;
    const float n = std::strtof(token.c_str(), &end);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (!graphics || end == token.c_str() || std::isnan(n))
        return;
    if (n >= 1.0f)
        graphics->debugFlags |= flag;
    else
        graphics->debugFlags &= ~flag;
    elSceneLink::send(kOk);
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
        // A value that is no finite number is refused: the error reply.
        const float bias = elLinkTokenFloat(value);
        if (!std::isfinite(bias))
            return true;
        elGraphicsDevice* graphics = elGraphicsDevice::instance();
        if (!graphics)
            return true;
        graphics->setMaterialMipBias(material.c_str(), bias);
        elSceneLink::send(kOk);
        return true;
    }
    return false;
}
