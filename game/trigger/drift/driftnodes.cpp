/*
 * Implements the segment bookkeeping shared by the drift zones' node callbacks. bindSegments
 * records each node whose name starts with "segment", keeping its node index and the number parsed
 * after the prefix. step moves each segment's value toward 0 or 255 at its rate, and updateNodes
 * copies the values into the model's per-node bytes. The queries let a zone test for completion.
 * Stepping, writing and querying walk only the bound list, so nothing lights before a bind.
 */
#include "game/trigger/drift/driftnodes.h"

#include <cstdlib>
#include <cstring>

void gaNodeDrift::bindSegments(const std::vector<std::string>& names) {
    segments.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].compare(0, 7, "segment") != 0) continue;
        Segment s;
        s.node = static_cast<int32_t>(i);
        // strtol stops at the first non-digit, and a name with no digits after the prefix gets
        // number 0.
        s.number = static_cast<int32_t>(std::strtol(names[i].c_str() + 7, nullptr, 10));
        segments.push_back(s);
    }
    // Eight segments, for example, each span 2 pi / 8, about 0.785 radians.
    segmentAngle = segments.empty() ? 0.0f : 6.2831855f / static_cast<float>(segments.size());
}

void gaNodeDrift::bindNodes(const std::vector<std::string>& names) {
    if (mode != 3) bindSegments(names);
}

void gaNodeDrift::updateNodes(std::vector<uint8_t>& bytes) const {
    for (const Segment& s : segments)
        if (s.node >= 0 && static_cast<size_t>(s.node) < bytes.size()) bytes[s.node] = static_cast<uint8_t>(s.value);
}

void gaNodeDrift::advance(Segment& s, float dt) {
    if (s.rate == 0.0f) return;
    // The value moves 255 per |rate| seconds: rate 0.5 over dt 0.1 adds 51. A negative rate fades
    // down, and reaching either end stops the fade.
    s.value += dt * 255.0f / s.rate;
    if (s.value < 0.0f) {
        s.value = 0.0f;
        s.rate = 0.0f;
    } else if (s.value > 255.0f) {
        s.value = 255.0f;
        s.rate = 0.0f;
    }
}

void gaNodeDrift::step(float dt) {
    for (Segment& s : segments) advance(s, dt);
}

void gaNodeDrift::clearNodes(bool keep) {
    for (Segment& s : segments) {
        s.value = s.rate = 0.0f;
        if (!keep) s.node = s.number = -1;
    }
}

void gaNodeDrift::setRate(int32_t number, float rate) {
    if (number < 0) {
        for (Segment& s : segments) s.rate = rate;
        return;
    }
    if (static_cast<size_t>(number) >= segments.size()) return;
    for (Segment& s : segments)
        if (s.number == number) {
            s.rate = rate;
            return;
        }
    // A number in range that no segment carries falls back to the first segment; the range check
    // above guarantees the list is non-empty here.
    segments.front().rate = rate;
}

bool gaNodeDrift::allAtLeast(float value) const {
    if (segments.empty()) return false;
    for (const Segment& s : segments)
        if (!(s.value >= value)) return false;
    return true;
}

bool gaNodeDrift::allEqual(float value) const {
    if (segments.empty()) return false;
    for (const Segment& s : segments)
        if (s.value != value) return false;
    return true;
}

bool gaNodeDrift::anyAbove(float value) const {
    for (const Segment& s : segments)
        if (s.value > value) return true;
    return false;
}
