// Property lists of scene entities built in code, for factory tests.
#pragma once
#include <array>
#include <deque>
#include <string>

#include "engine/scene/scenepropertylist.h"

// Each call stores its value in a deque and hands list.add a pointer to it. Adding to a deque's
// back leaves earlier elements in place, so the pointers already given stay valid while the
// builder lives.
class ScenePropsBuilder {
public:
    ScenePropsBuilder& number(const char* key, float value) {
        m_floats.push_back(value);
        list.add(1, key, &m_floats.back());
        return *this;
    }
    ScenePropsBuilder& text(const char* key, const char* value) {
        m_texts.emplace_back(value);
        list.add(2, key, m_texts.back().c_str());
        return *this;
    }
    // The vector is padded to four floats with w set to 0.
    ScenePropsBuilder& vector(const char* key, float x, float y, float z) {
        m_vectors.push_back({x, y, z, 0.0f});
        list.add(3, key, m_vectors.back().data());
        return *this;
    }
    elScenePropertyList list;

private:
    std::deque<float> m_floats;
    std::deque<std::string> m_texts;
    std::deque<std::array<float, 4>> m_vectors;
};
