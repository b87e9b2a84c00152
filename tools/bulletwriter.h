#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writer for ".bullet" physics files in the physics library's own serialised
// format, used to make test fixtures and sample data. Lengths are given as
// authored (100 times world scale); the engine scales them by 0.01 on load.
struct elBulletFileDesc {
    struct Shape {
        enum Kind { Box, Sphere, ConvexHull, TriangleMesh, Compound } kind = Box;
        float size[3] = {1, 1, 1};  // box half extents; sphere radius in size[0]
        std::string name;           // registered name, empty for none
        std::vector<float> points;  // hull points or mesh vertices, x y z each
        std::vector<int> indices;   // mesh triangles, three vertex indices each
        bool edgeInfo = false;      // mesh: also write its internal-edge map
        struct Child {
            int shape = 0;          // an earlier entry of shapes
            float origin[3] = {0, 0, 0};
        };
        std::vector<Child> children;  // compound
    };
    struct Body {
        int shape = 0;                 // index into shapes
        float mass = 0;
        float origin[3] = {0, 0, 0};
        std::string name;              // empty for none
    };
    struct Constraint {
        enum Kind { Hinge, PointToPoint } kind = Hinge;
        int bodyA = 0;
        int bodyB = -1;                // -1: a fixed body outside the file
        float pivotA[3] = {0, 0, 0};
        float pivotB[3] = {0, 0, 0};
    };
    std::vector<Shape> shapes;
    std::vector<Body> bodies;
    std::vector<Constraint> constraints;
    bool writeShapes = true;  // false leaves shapes out (bodies then refer to nothing)
    bool writeBodies = true;  // false leaves bodies out (constraints then refer to nothing)
};

std::vector<uint8_t> writeBulletFile(const elBulletFileDesc& desc);
