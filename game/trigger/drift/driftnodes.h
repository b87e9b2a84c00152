// The drift zones' node callback: fades the numbered "segment" nodes of a
// zone's model (0 dark, 255 full) at per-segment rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class gaNodeDrift {
public:
    struct Segment {
        int32_t node = -1;
        int32_t number = -1;
        float value = 0.0f;
        float rate = 0.0f;  // seconds to full (> 0) or to dark (< 0); 0 still
    };

    virtual ~gaNodeDrift() = default;
    // Binds every node whose name begins with "segment" (unless the mode is 3).
    virtual void bindNodes(const std::vector<std::string>& nodeNames);
    // Per-node bytes of the model, index = node.
    virtual void updateNodes(std::vector<uint8_t>& nodeBytes) const;
    // Advances the fades by dt seconds.
    virtual void step(float dt);
    // Values and rates 0; unless kept, the bindings are forgotten too.
    virtual void clearNodes(bool keep);

    // A negative number sets every segment; a number past the count does nothing.
    void setRate(int32_t number, float rate);
    void setAllRates(float rate) { setRate(-1, rate); }
    // Over an empty list both answer false: a zone without segments never completes.
    bool allAtLeast(float value) const;
    bool allEqual(float value) const;
    // Some segment is above the value (false over an empty list).
    bool anyAbove(float value) const;
    size_t count() const { return segments.size(); }

    int32_t mode = -1;
    std::vector<Segment> segments;
    float segmentAngle = 0.0f;

protected:
    static void advance(Segment& s, float dt);
    void bindSegments(const std::vector<std::string>& nodeNames);
};
