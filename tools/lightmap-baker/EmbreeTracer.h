// Rays against a fixed set of triangles, through Embree; the only file that sees Embree is its source.
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace nc {

class EmbreeTracer {
public:
    struct Hit {
        int triangle = -1;         // -1: nothing within reach
        float u = 0.0f, v = 0.0f;  // barycentric weights of the triangle's second and third corners
        float distance = 0.0f;
    };

    EmbreeTracer();
    ~EmbreeTracer();
    EmbreeTracer(const EmbreeTracer&) = delete;
    EmbreeTracer& operator=(const EmbreeTracer&) = delete;

    // Three corners a triangle, in world space. The structure is built on one thread, so the same
    // triangles always give the same answers.
    bool Build(const std::vector<Vec3>& corners, std::string& error);
    // Safe to call from any number of threads at once.
    bool Occluded(Vec3 origin, Vec3 direction, float reach) const;
    Hit Intersect(Vec3 origin, Vec3 direction, float reach) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nc
