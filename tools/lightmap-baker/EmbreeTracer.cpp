// Embree 3: one triangle geometry, robust build, single-ray queries.
#include "tools/lightmap-baker/EmbreeTracer.h"

#include <embree3/rtcore.h>

#include <cstring>
#include <limits>

namespace nc {

// Both handles stay null until Build fills them, and the destructor gives back the one reference
// held on each. The two queries only read them, so they need a Build that returned true before
// them.
struct EmbreeTracer::Impl {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
};

EmbreeTracer::EmbreeTracer() : impl_(std::make_unique<Impl>()) {}

EmbreeTracer::~EmbreeTracer() {
    // Either handle is still null when Build was not called or stopped early, hence the checks.
    if (impl_->scene) rtcReleaseScene(impl_->scene);
    if (impl_->device) rtcReleaseDevice(impl_->device);
}

bool EmbreeTracer::Build(const std::vector<Vec3>& corners, std::string& error) {
    // One build thread: a parallel build may order the tree differently from run to run, and with
    // it which of two coincident faces a ray reports.
    impl_->device = rtcNewDevice("threads=1");
    if (!impl_->device) {
        // With no device to ask, the null argument fetches the error that the failed creation left
        // behind.
        error = "Embree: no device (" + std::to_string(static_cast<int>(rtcGetDeviceError(nullptr))) + ")";
        return false;
    }
    impl_->scene = rtcNewScene(impl_->device);
    // Robust traversal gives up some speed so that rays do not slip through the edge two triangles
    // share.
    rtcSetSceneFlags(impl_->scene, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(impl_->scene, RTC_BUILD_QUALITY_HIGH);
    RTCGeometry geometry = rtcNewGeometry(impl_->device, RTC_GEOMETRY_TYPE_TRIANGLE);
    // The size must be a multiple of three: the loop below writes one index per corner into a
    // buffer sized for whole triangles.
    const std::size_t count = corners.size() / 3;
    auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), corners.size()));
    auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), count));
    if (!vertices || !indices) {
        rtcReleaseGeometry(geometry);
        error = "Embree: out of memory for " + std::to_string(count) + " triangles";
        return false;
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        vertices[3 * i] = corners[i].x;
        vertices[3 * i + 1] = corners[i].y;
        vertices[3 * i + 2] = corners[i].z;
        // Corners are not shared, so corners 6, 7 and 8 make triangle 2, and a hit's number leads
        // straight back to the caller's own list.
        indices[i] = static_cast<unsigned>(i);
    }
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(impl_->scene, geometry);
    // The scene took its own reference when the geometry was attached, so the local one can go.
    rtcReleaseGeometry(geometry);
    rtcCommitScene(impl_->scene);
    // The calls above return no status. The device keeps the first error until it is asked, so one
    // check covers them all.
    if (rtcGetDeviceError(impl_->device) != RTC_ERROR_NONE) {
        error = "Embree: the scene does not build";
        return false;
    }
    return true;
}

namespace {

// The ray starts at distance zero, so callers must lift the origin off its surface. Reach counts
// in lengths of the direction, which makes it metres only for a unit vector.
RTCRay MakeRay(Vec3 origin, Vec3 direction, float reach) {
    RTCRay ray{};
    ray.org_x = origin.x;
    ray.org_y = origin.y;
    ray.org_z = origin.z;
    ray.dir_x = direction.x;
    ray.dir_y = direction.y;
    ray.dir_z = direction.z;
    ray.tnear = 0.0f;
    ray.tfar = reach;
    // A zeroed mask would match no geometry where Embree is built with ray masks.
    ray.mask = 0xffffffffu;
    return ray;
}

}  // namespace

bool EmbreeTracer::Occluded(Vec3 origin, Vec3 direction, float reach) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray = MakeRay(origin, direction, reach);
    rtcOccluded1(impl_->scene, &context, &ray);
    // Embree reports a blocked ray by setting tfar to minus infinity; a free one keeps its reach.
    return ray.tfar == -std::numeric_limits<float>::infinity();
}

EmbreeTracer::Hit EmbreeTracer::Intersect(Vec3 origin, Vec3 direction, float reach) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit query{};
    query.ray = MakeRay(origin, direction, reach);
    // Zero is a valid geometry number, so a miss can only be told from a hit if the field starts
    // out invalid.
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(impl_->scene, &context, &query);
    Hit hit;
    if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID) return hit;
    hit.triangle = static_cast<int>(query.hit.primID);
    hit.u = query.hit.u;
    hit.v = query.hit.v;
    // On a hit Embree has shortened tfar from the reach to the hit distance.
    hit.distance = query.ray.tfar;
    return hit;
}

}  // namespace nc
