/*
 * Decodes one ghost frame in two steps: checkFrame validates it against the buffer, and only an ok
 * frame is applied, so failure changes nothing.
 */
#include "game/ghost/ghoststream.h"

#include <cmath>
#include <cstring>

namespace gaGhostStream {

DecodeResult decodeFrame(const uint8_t* data, uint32_t size, uint32_t& offset, gaGhostCarState& state,
                         float defaultStep, FrameEvents& events) {
    const DecodeResult result = checkFrame(data, size, offset);
    if (result == DecodeResult::ok) applyFrame(data, offset, state, defaultStep, events);
    return result;
}

}  // namespace gaGhostStream
