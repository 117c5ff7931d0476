// Meshes: triangles with positions, normals and texture coordinates, from primitives, glTF files or code.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/CodecFwd.h"
#include "engine/render/GpuDevice.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Material;

struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

// An axis-aligned box.
struct Bounds {
    Vec3 min{};
    Vec3 max{};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    Bounds Transformed(const Mat4& m) const;  // the box around this box moved by m
    // Squared distance from a point to the box (0 inside).
    float SquaredDistance(Vec3 p) const;
};

class Mesh : public Asset {
public:
    Mesh() = default;
    // Triangles are front-facing when their vertices run clockwise seen from outside; the GPU
    // sees them counter-clockwise once the view matrix turns the world right-handed.
    Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices,
         std::vector<SubMesh> subMeshes = {});
    ~Mesh() override;

    // A glTF 2.0 file (.gltf or .glb): every mesh node flattened, one sub-mesh per primitive.
    static std::shared_ptr<Mesh> Decode(const std::filesystem::path& file, std::string& error);
    // "box" (1 m cube), "plane" (10 m, facing up), "quad" (1 m, facing -Z), "sphere" (1 m across),
    // "capsule" (2 m tall, 1 m across), "cylinder" (2 m tall, 1 m across); null for another name.
    static std::shared_ptr<Mesh> Primitive(std::string_view name);
    static const std::vector<std::string>& PrimitiveNames();
    const std::string& PrimitiveName() const { return primitive_; }

    // Replaces the geometry (code-made meshes such as world text); uploaded at the next draw.
    void SetGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices,
                     std::vector<SubMesh> subMeshes = {});
    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
    const Bounds& LocalBounds() const { return bounds_; }
    // Materials that came with the file, one per sub-mesh (empty for primitives).
    const std::vector<std::shared_ptr<Material>>& Materials() const { return materials_; }

    GpuMesh Gpu(GpuDevice& device);

private:
    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    std::vector<std::shared_ptr<Material>> materials_;
    Bounds bounds_;
    std::string primitive_;
    std::uint64_t version_ = 1;
    std::uint64_t uploaded_ = 0;
    GpuMesh gpu_;
    GpuReleaser releaser_;  // of the device gpu_ was made on
};

// A mesh field reads a primitive name ("box") or a glTF path: its codec is in RenderCodecs.h.
template <>
struct Codec<std::shared_ptr<Mesh>>;

}  // namespace nc
