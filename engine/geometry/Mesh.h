// Meshes: triangles with positions, normals and texture coordinates, from primitives, glTF files or
// code. The triangles stay on the CPU (collision and navigation read them); whatever a module above
// keeps with a mesh (the renderer's device copy) hangs on it as an attachment.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/CodecFwd.h"
#include "engine/core/Math.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec2 uv2{};  // lightmap coordinates, 0..1 over the renderer's rectangle of its lightmap
    // Along +u of `uv` in xyz; w (1 or -1) says whether +v runs along Cross(normal, tangent) or
    // against it. Zero for meshes that are not normal-mapped (primitives, code-made meshes).
    Vec4 tangent{};
};

// What moves a vertex of a skinned mesh: up to four joints (indices into its skin's joint list) and
// their weights, which add up to 1.
inline constexpr std::size_t kMaxSkinJoints = 128;
struct SkinWeights {
    std::array<std::uint8_t, 4> joints{};
    Vec4 weights{};
};

// A picture of a model's material as the file stores it (PNG or JPEG), with the way its sampler
// reads it. The renderer decodes it; the bytes are shared by every material that uses the picture.
struct GltfImage {
    std::shared_ptr<const std::string> encoded;  // null when the picture could not be read
    std::string name;                            // "model models/x.glb: image 2", for messages
    std::string error;                           // why it could not be read
    bool repeat = true;  // false: clamped to the edge (mirrored repeat reads as repeat)
    bool linear = true;  // false: nearest texel when magnified
};

enum class GltfAlphaMode { Opaque, Mask, Blend };

// A metallic-roughness material as a model file describes it; the renderer makes its own materials
// from these. Base colour and emissive pictures hold sRGB colours, the others linear data.
struct GltfMaterial {
    Color baseColor = Color::White();
    std::optional<GltfImage> baseColorImage;
    Color emissive = Color::Black();  // the emissive factor times its strength
    std::optional<GltfImage> emissiveImage;
    float metallic = 1.0f;
    float roughness = 1.0f;
    std::optional<GltfImage> metallicRoughnessImage;  // roughness in green, metalness in blue
    std::optional<GltfImage> normalImage;             // tangent space, +y toward +v
    float normalScale = 1.0f;                         // scales the picture's x and y
    std::optional<GltfImage> occlusionImage;          // in red
    float occlusionStrength = 1.0f;
    GltfAlphaMode alphaMode = GltfAlphaMode::Opaque;
    float alphaCutoff = 0.5f;  // in mask mode, texels below it are not drawn
    bool doubleSided = false;
};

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
    void Encapsulate(const Bounds& other);    // grows to hold `other` too
    // Squared distance from a point to the box (0 inside).
    float SquaredDistance(Vec3 p) const;
};

// What a module above keeps with a mesh; freed with the mesh.
class MeshAttachment {
public:
    virtual ~MeshAttachment() = default;
};

class Mesh : public Asset {
public:
    Mesh() = default;
    // Triangles are front-facing when their vertices run clockwise seen from outside; the GPU
    // sees them counter-clockwise once the view matrix turns the world right-handed.
    // `skin` is empty, or holds one entry per vertex for a mesh that joints move.
    Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices,
         std::vector<SubMesh> subMeshes = {}, std::vector<SkinWeights> skin = {});
    ~Mesh() override;

    // A glTF 2.0 file (.gltf or .glb): every mesh node flattened, one sub-mesh per primitive;
    // "x.glb#2" is mesh 2 of the file alone, in its own space (what a model prefab's nodes draw).
    static std::shared_ptr<Mesh> Decode(const std::filesystem::path& file, std::string& error);
    // "box" (1 m cube), "plane" (10 m, facing up), "quad" (1 m, facing -Z), "sphere" (1 m across),
    // "capsule" (2 m tall, 1 m across), "cylinder" (2 m tall, 1 m across); null for another name.
    // The primitives are made once and shared by every engine in the process: six fixed shapes whose
    // geometry is never replaced.
    static std::shared_ptr<Mesh> Primitive(std::string_view name);
    static const std::vector<std::string>& PrimitiveNames();
    const std::string& PrimitiveName() const { return primitive_; }

    // Replaces the geometry (code-made meshes such as world text, never a primitive); the version
    // tells those who copied it (the renderer uploads it again at the next draw).
    void SetGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices,
                     std::vector<SubMesh> subMeshes = {}, std::vector<SkinWeights> skin = {});
    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
    // One entry per vertex of a skinned mesh, else empty; a Skin beside the renderer poses it.
    const std::vector<SkinWeights>& JointWeights() const { return skin_; }
    const Bounds& LocalBounds() const { return bounds_; }
    std::uint64_t Version() const { return version_; }
    // The materials described in the file, one per sub-mesh (empty for primitives). A mesh made from
    // another (its lightmap unwrap) takes them over, so it draws as the file describes.
    const std::vector<GltfMaterial>& FileMaterials() const { return fileMaterials_; }
    void SetFileMaterials(std::vector<GltfMaterial> materials) { fileMaterials_ = std::move(materials); }

    // What the module above keeps with the mesh (one module: the renderer); null until set.
    MeshAttachment* Attachment() const { return attachment_.get(); }
    void SetAttachment(std::unique_ptr<MeshAttachment> attachment) const {
        attachment_ = std::move(attachment);
    }

private:
    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    std::vector<SkinWeights> skin_;
    std::vector<GltfMaterial> fileMaterials_;
    Bounds bounds_;
    std::string primitive_;
    std::uint64_t version_ = 1;
    mutable std::unique_ptr<MeshAttachment> attachment_;
};

// Fills the tangents of the vertices these triangles use from their positions and texture
// coordinates: each vertex gets the mean of its triangles' +u directions, made square to its normal,
// and the handedness that makes Cross(normal, tangent) * w run along +v.
void GenerateTangents(std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices);

// A mesh field reads a primitive name ("box") or a glTF path: its codec is in MeshCodec.h.
template <>
struct Codec<std::shared_ptr<Mesh>>;

}  // namespace nc
