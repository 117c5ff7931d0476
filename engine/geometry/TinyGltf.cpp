// glTF 2.0 models through tinygltf: the node tree, its meshes one by one or flattened into one, and the
// checks that keep a damaged model from reaching the engine, all in the engine's left-handed world.
#include "engine/geometry/GltfLoader.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_STB_IMAGE  // pictures are decoded by the image module, only when drawn
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace nc {

namespace {

namespace fs = std::filesystem;

// Every file a model names must sit in the model's folder or below it; nothing is expanded by a shell.
struct Sandbox {
    // Must be in canonical form, because Inside compares path parts as text and resolves only the
    // file's side.
    fs::path root;
};

bool Inside(const std::string& file, const Sandbox& box) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(file), ec);
    if (ec) return false;
    const auto rel = full.lexically_relative(box.root);
    // An empty relative path means no route leads from the root to the file, for instance between
    // two drives. It is tested first, as begin() of an empty path must not be read.
    return !rel.empty() && *rel.begin() != "..";
}

// Reading, not finding, keeps to the sandbox, so that a file outside is refused with a message that says why.
bool SandboxExists(const std::string& file, void*) {
    // The error_code overload keeps a filesystem failure from throwing through tinygltf; such a
    // file simply counts as absent.
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// The path goes back unchanged, so "~" or "$HOME" in a model is an ordinary file name.
std::string SandboxExpand(const std::string& path, void*) {
    return path;
}

// tinygltf's read callback; `user` is the Sandbox that ReadModel registers. Messages are appended
// to `err`, because tinygltf may already have gathered text there, and ReadModel trims the
// trailing line ends.
bool SandboxRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    if (!Inside(file, *static_cast<Sandbox*>(user))) {
        if (err) *err += "outside the model's folder\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot open '" + file + "'\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// tinygltf takes its file callbacks as one set, so the write slot needs a function too. Loading
// has nothing to write, and any attempt is reported as failed.
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Reads element i of an accessor as up to 4 floats, honouring stride and normalisation, within bounds.
class AccessorReader {
public:
    // Follows the chain from accessor to buffer view to buffer, checking each index before using
    // it. On failure `error` is set, ok_ stays false and base_ stays null, so callers must test
    // Ok() before Get() or Index().
    AccessorReader(const tinygltf::Model& model, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return;
        }
        const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
        // A sparse accessor patches single elements over its base data, which plain stride
        // arithmetic in Get() cannot express.
        if (a.sparse.isSparse) {
            error = "accessor " + std::to_string(index) + ": sparse accessors are not supported";
            return;
        }
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size())) {
            error = "accessor " + std::to_string(index) + ": has no buffer view";
            return;
        }
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
            error = "accessor " + std::to_string(index) + ": its buffer view has no buffer";
            return;
        }
        const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
        components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        componentSize_ = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        // tinygltf's size helpers return -1 for types they do not know. Stopping here keeps a
        // negative size out of the unsigned arithmetic below.
        if (components_ <= 0 || componentSize_ <= 0) {
            error = "accessor " + std::to_string(index) + ": has an unknown type";
            return;
        }
        componentType_ = a.componentType;
        normalized_ = a.normalized;
        count_ = a.count;
        const std::size_t element = static_cast<std::size_t>(components_ * componentSize_);
        // A byteStride of 0 means the elements are tightly packed, so the step is the element's
        // own size, such as 12 bytes for three floats.
        stride_ = view.byteStride ? view.byteStride : element;
        const std::size_t start = view.byteOffset + a.byteOffset;
        // The last element counts with its own size rather than a full stride, since interleaved
        // data may end without padding. Three 12-byte elements with stride 16 end at start + 16 *
        // 2 + 12 = start + 44. A count of 0 needs no bytes, and the test also keeps count_ - 1
        // from wrapping around.
        const std::size_t end = count_ == 0 ? start : start + stride_ * (count_ - 1) + element;
        // Both limits matter: the view may claim more than the buffer holds, and the accessor may
        // claim more than its view.
        if (end > data.size() || end > view.byteOffset + view.byteLength) {
            error = "accessor " + std::to_string(index) + ": reaches past its buffer view";
            return;
        }
        base_ = data.data() + start;
        ok_ = true;
    }

    bool Ok() const { return ok_; }
    std::size_t Count() const { return count_; }
    int Components() const { return components_; }

    // Reads component c of element i as a float. Neither argument is checked: the caller keeps i
    // below Count() and c below Components(), or the read leaves the range the constructor
    // checked.
    float Get(std::size_t i, int c) const {
        const unsigned char* p = base_ + stride_ * i + static_cast<std::size_t>(c * componentSize_);
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                return Load<float>(p);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return Scale(Load<std::uint8_t>(p), 255.0f);
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                return Scale(Load<std::int8_t>(p), 127.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return Scale(Load<std::uint16_t>(p), 65535.0f);
            case TINYGLTF_COMPONENT_TYPE_SHORT:
                return Scale(Load<std::int16_t>(p), 32767.0f);
            // Unsigned ints are converted without scaling, and a float holds them exactly only up
            // to 2^24. Vertex indices therefore go through Index() instead.
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                return static_cast<float>(Load<std::uint32_t>(p));
            default:
                return 0.0f;
        }
    }
    // Reads element i as a whole number, without a detour through float. Only the three unsigned
    // types that glTF allows for indices are read; any other type gives 0.
    std::uint32_t Index(std::size_t i) const {
        const unsigned char* p = base_ + stride_ * i;
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return Load<std::uint8_t>(p);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return Load<std::uint16_t>(p);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                return Load<std::uint32_t>(p);
            default:
                return 0;
        }
    }

private:
    template <class T>
    static T Load(const unsigned char* p) {
        // The bytes are copied out because the address inside a byte buffer need not be aligned
        // for T, and reading through a cast pointer would be undefined behaviour.
        T v{};
        std::memcpy(&v, p, sizeof(T));
        return v;
    }
    template <class T>
    float Scale(T v, float max) const {
        // Signed types have one more negative value than positive ones: a byte of -128 gives -128
        // / 127 = -1.008, which is raised to -1. Without normalisation the number passes as it is,
        // which is how joint numbers arrive.
        return normalized_ ? std::max(static_cast<float>(v) / max, -1.0f) : static_cast<float>(v);
    }

    // Points into the model's own buffer, so a reader must not outlive the model, nor may that
    // buffer be resized meanwhile.
    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0;
    std::size_t stride_ = 0;
    int components_ = 0;
    int componentSize_ = 0;
    int componentType_ = 0;
    bool normalized_ = false;
    bool ok_ = false;
};

// Gives a node's local matrix, still in glTF's right-handed space. A full matrix of 16 numbers
// wins; otherwise translation, rotation and scale are combined, and a part that is absent keeps
// its starting value, such as scale 1.
Mat4 NodeMatrix(const tinygltf::Node& node) {
    Mat4 m;
    if (node.matrix.size() == 16) {
        // glTF lists a matrix column by column. The numbers are copied in order, so this relies on
        // Mat4::m having the same layout.
        for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    Vec3 t{}, s{1, 1, 1};
    Quat r{};
    if (node.translation.size() == 3)
        t = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
             static_cast<float>(node.translation[2])};
    if (node.scale.size() == 3)
        s = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
             static_cast<float>(node.scale[2])};
    if (node.rotation.size() == 4)
        r = {static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
             static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])};
    // The quaternion product formulas do not depend on handedness, so TRS builds the glTF matrix as is.
    return Mat4::TRS(t, r, s);
}

// Determinant of the upper-left 3x3 part, expanded along the first row. Callers use only its sign:
// a negative value means the transform mirrors, which reverses triangle winding and cannot be
// expressed by a rotation alone.
float Determinant3(const Mat4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The model's pictures as the file stores them (PNG, JPEG), by image index: only those a material
// that is drawn uses get decoded.
using EncodedImages = std::map<int, std::vector<std::uint8_t>>;

// Image callback that copies a picture's undecoded bytes into the map passed as `user`. The copy
// is needed because the map is used after loading has ended. An empty picture is left out of the
// map yet still reports success, so it does not fail the whole model.
bool KeepEncoded(tinygltf::Image*, const int index, std::string*, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    if (bytes && size > 0) (*static_cast<EncodedImages*>(user))[index].assign(bytes, bytes + size);
    return true;
}

// Image callback for loads that need no pictures. It reports success, because false would make
// tinygltf reject the model.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

// Goes from texture to image to stored bytes and decodes them. A texture index of -1 (the material
// has none), a source without kept bytes and a failed decode all end the same way, in nullopt.
std::optional<GltfImage> ImageOf(const tinygltf::Model& model, const EncodedImages& images,
                                 int textureIndex) {
    if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) return std::nullopt;
    const tinygltf::Texture& texture = model.textures[static_cast<std::size_t>(textureIndex)];
    const auto encoded = images.find(texture.source);
    if (encoded == images.end()) return std::nullopt;
    GltfImage out;
    std::string why;
    // A picture that does not decode leaves its material without that texture.
    if (!DecodeImageMemory(encoded->second.data(), encoded->second.size(), out.image, why))
        return std::nullopt;
    // A texture may come without a sampler; the wrapping and filtering that GltfImage starts with
    // then stay.
    if (texture.sampler >= 0 && texture.sampler < static_cast<int>(model.samplers.size())) {
        const tinygltf::Sampler& sampler = model.samplers[static_cast<std::size_t>(texture.sampler)];
        // One flag covers both directions, so clamping on either S or T turns repeating off for
        // both. Mirrored repeat counts as repeat.
        out.repeat = sampler.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE &&
                     sampler.wrapT != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
        // Only an explicit NEAREST gives unfiltered pixels; an unset filter counts as linear.
        out.linear = sampler.magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
    }
    return out;
}

// Reads the factor by which a material's emission is multiplied. Without the extension, without
// its value or with a value that is no number it is 1, which leaves the colour unchanged.
float EmissiveStrength(const tinygltf::Material& m) {
    const auto it = m.extensions.find("KHR_materials_emissive_strength");
    if (it == m.extensions.end() || !it->second.Has("emissiveStrength")) return 1.0f;
    const tinygltf::Value& strength = it->second.Get("emissiveStrength");
    return strength.IsNumber() ? static_cast<float>(strength.GetNumberAsDouble()) : 1.0f;
}

GltfMaterial MaterialOf(const tinygltf::Model& model, const EncodedImages& images, int index) {
    GltfMaterial out;
    // A primitive without a material has index -1 and gets a default GltfMaterial; an index beyond
    // the list is treated the same way and raises no error.
    if (index < 0 || index >= static_cast<int>(model.materials.size())) return out;
    const tinygltf::Material& m = model.materials[static_cast<std::size_t>(index)];
    const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
    const auto& f = pbr.baseColorFactor;
    if (f.size() == 4)
        out.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                         static_cast<float>(f[3])};
    out.baseColorImage = ImageOf(model, images, pbr.baseColorTexture.index);
    out.metallic = static_cast<float>(pbr.metallicFactor);
    out.roughness = static_cast<float>(pbr.roughnessFactor);
    if (m.emissiveFactor.size() == 3) {
        // The strength is multiplied into the colour, so components may exceed 1: a factor of (1,
        // 0.5, 0) with strength 4 becomes (4, 2, 0).
        const float strength = EmissiveStrength(m);
        out.emissive = {static_cast<float>(m.emissiveFactor[0]) * strength,
                        static_cast<float>(m.emissiveFactor[1]) * strength,
                        static_cast<float>(m.emissiveFactor[2]) * strength, 1.0f};
    }
    out.emissiveImage = ImageOf(model, images, m.emissiveTexture.index);
    // Any other mode, OPAQUE included, keeps the mode GltfMaterial starts with.
    if (m.alphaMode == "MASK") out.alphaMode = GltfAlphaMode::Mask;
    if (m.alphaMode == "BLEND") out.alphaMode = GltfAlphaMode::Blend;
    out.alphaCutoff = static_cast<float>(m.alphaCutoff);
    out.doubleSided = m.doubleSided;
    return out;
}

// Shared by Flattener, Checker and NodePaths. It bounds their recursion, which also ends the walk
// in a file whose nodes form a loop.
constexpr int kMaxNodeDepth = 64;

// Collects triangles from any number of meshes into one GltfMesh. Node walks the tree and passes
// world matrices down, Mesh goes through a mesh's primitives, and Primitive converts the data and
// appends it. Indices count from the start of the whole vertex list, and subMeshes and materials
// grow by one entry together for each primitive added. A failure leaves in `out` what was appended
// before it, so the caller should discard it.
class Flattener {
public:
    Flattener(const tinygltf::Model& model, const EncodedImages& images, GltfMesh& out)
        : model_(model), images_(images), out_(out) {}

    // Flattened meshes are drawn still, so their skins are not read.
    bool Node(int index, const Mat4& parent, int depth, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model_.nodes.size()) || depth > kMaxNodeDepth) {
            error = "node " + std::to_string(index) + " does not exist or nests too deep";
            return false;
        }
        const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
        // The parent stands on the left, so a point goes through the node's own transform first.
        // Matrices stay in glTF space all the way down; the mirror in X is applied once, to the
        // finished vertex.
        const Mat4 world = parent * NodeMatrix(node);
        // The mesh is added again for every node that refers to it, so two nodes sharing a mesh
        // produce two moved copies of its vertices.
        if (node.mesh >= 0 && !Mesh(node.mesh, world, false, error)) return false;
        for (int child : node.children)
            if (!Node(child, world, depth + 1, error)) return false;
        return true;
    }

    // One mesh of the file, moved by `world`; with `withSkin`, its joints and weights too when every
    // primitive has them.
    bool Mesh(int index, const Mat4& world, bool withSkin, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model_.meshes.size())) {
            error = "mesh " + std::to_string(index) + " does not exist";
            return false;
        }
        const auto& primitives = model_.meshes[static_cast<std::size_t>(index)].primitives;
        // Skinning is decided for the mesh as a whole, because out_.skin has to run parallel to
        // out_.vertices. If one primitive had weights and another had none, the entries would
        // shift against the vertices.
        const bool skinned =
            withSkin && std::all_of(primitives.begin(), primitives.end(), [](const tinygltf::Primitive& p) {
                return p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0");
            });
        for (const tinygltf::Primitive& p : primitives)
            if (!Primitive(p, world, skinned, error)) return false;
        return true;
    }

private:
    bool Primitive(const tinygltf::Primitive& p, const Mat4& world, bool skinned, std::string& error) {
        // The mode is -1 where it was left unset, and glTF's default is triangles.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return true;  // points and lines are not drawn
        auto attribute = [&](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        if (attribute("POSITION") < 0) {
            error = "a primitive has no POSITION";
            return false;
        }
        AccessorReader positions(model_, attribute("POSITION"), error);
        if (!positions.Ok()) return false;
        const int normalIndex = attribute("NORMAL"), uvIndex = attribute("TEXCOORD_0");
        // Normals and texture coordinates are optional. An empty reader means the file has none,
        // whereas one that exists but cannot be read fails the model.
        std::optional<AccessorReader> normals, uvs;
        if (normalIndex >= 0 && !normals.emplace(model_, normalIndex, error).Ok()) return false;
        if (uvIndex >= 0 && !uvs.emplace(model_, uvIndex, error).Ok()) return false;
        const std::size_t count = positions.Count();
        // One loop index reads all the attributes below, so a shorter list would be read past its
        // end.
        if ((normals && normals->Count() != count) || (uvs && uvs->Count() != count)) {
            error = "a primitive's attributes differ in length";
            return false;
        }
        // glTF is right-handed; mirroring X makes it left-handed and turns its counter-clockwise
        // front faces clockwise, as the engine wants them.
        const Mat4 normalMatrix = world.Inverse().Transposed();
        // Taken before the vertices are appended, this shifts the primitive's own indices into the
        // shared list: with 24 vertices already stored, index 2 becomes 26.
        const auto first = static_cast<std::uint32_t>(out_.vertices.size());
        for (std::size_t i = 0; i < count; ++i) {
            MeshVertex v;
            Vec3 pos = world.MultiplyPoint({positions.Get(i, 0), positions.Get(i, 1), positions.Get(i, 2)});
            v.position = {-pos.x, pos.y, pos.z};
            if (normals) {
                // The inverse transpose keeps normals perpendicular to surfaces under uneven
                // scale. With scale (2, 1, 1), a normal along (1, 1, 0) becomes (0.5, 1, 0) before
                // normalising, where the plain matrix would tilt it to (2, 1, 0).
                Vec3 n =
                    normalMatrix.MultiplyVector({normals->Get(i, 0), normals->Get(i, 1), normals->Get(i, 2)})
                        .Normalized();
                v.normal = {-n.x, n.y, n.z};
            }
            // glTF measures v from the top of the picture. Here it is turned to run from the
            // bottom, so 0.25 becomes 0.75.
            if (uvs) v.uv = {uvs->Get(i, 0), 1.0f - uvs->Get(i, 1)};
            out_.vertices.push_back(v);
        }
        std::vector<std::uint32_t> indices;
        if (p.indices >= 0) {
            AccessorReader reader(model_, p.indices, error);
            if (!reader.Ok()) return false;
            for (std::size_t i = 0; i < reader.Count(); ++i) {
                const std::uint32_t index = reader.Index(i);
                // Compared with this primitive's own count before the shift; afterwards a bad
                // index could land on another primitive's vertex and go unnoticed.
                if (index >= count) {
                    error = "an index points past its primitive's vertices";
                    return false;
                }
                indices.push_back(first + index);
            }
        } else {
            // Without an index list the vertices form triangles in the order they are stored.
            for (std::size_t i = 0; i < count; ++i) indices.push_back(first + static_cast<std::uint32_t>(i));
        }
        // The integer division drops an incomplete last triangle: 8 indices become 6. The swap
        // below and FlatNormals both read whole groups of three and would overrun otherwise.
        indices.resize(indices.size() / 3 * 3);
        // A mirroring world transform turns the triangles inside out. Swapping two corners
        // restores the winding, and it has to happen before FlatNormals, which takes the direction
        // of a face from that winding.
        if (Determinant3(world) < 0.0f)
            for (std::size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
        if (!normals) FlatNormals(indices);
        if (skinned && !ReadSkin(attribute("JOINTS_0"), attribute("WEIGHTS_0"), count, error)) return false;
        // Records start and length, so it must come before the insert below: the current size of
        // out_.indices is where this primitive begins.
        out_.subMeshes.push_back(
            {static_cast<std::uint32_t>(out_.indices.size()), static_cast<std::uint32_t>(indices.size())});
        out_.indices.insert(out_.indices.end(), indices.begin(), indices.end());
        out_.materials.push_back(Material(p.material));
        return true;
    }

    // Looks a material up by index and builds it on first use. The default material for index -1
    // is cached like the others. The returned reference stays valid as the map grows, since
    // std::map does not move its entries.
    const GltfMaterial& Material(int index) {
        auto it = materials_.find(index);
        if (it == materials_.end()) it = materials_.emplace(index, MaterialOf(model_, images_, index)).first;
        return it->second;
    }

    // Joints and weights as the checker let them through: weights are scaled to add up to 1 exactly.
    bool ReadSkin(int jointsIndex, int weightsIndex, std::size_t count, std::string& error) {
        AccessorReader joints(model_, jointsIndex, error), weights(model_, weightsIndex, error);
        if (!joints.Ok() || !weights.Ok()) return false;
        // Equal counts keep out_.skin in step with the vertices that were just appended.
        if (joints.Count() != count || weights.Count() != count) {
            error = "a primitive's attributes differ in length";
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            SkinWeights w;
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Clamped before narrowing, so that a joint number too large for the engine cannot
                // wrap around to an unrelated small one.
                w.joints[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(
                    std::clamp(joints.Get(i, k), 0.0f, static_cast<float>(kMaxSkinJoints - 1)));
                sum += weights.Get(i, k);
            }
            // Weights that sum to 0.98 are multiplied by 1 / 0.98. If they sum to 0 the factor is
            // 0, which avoids a division by zero and leaves all four weights at 0.
            const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
            w.weights = {weights.Get(i, 0) * scale, weights.Get(i, 1) * scale, weights.Get(i, 2) * scale,
                         weights.Get(i, 3) * scale};
            out_.skin.push_back(w);
        }
        return true;
    }

    // A model without normals gets face normals summed at each vertex.
    void FlatNormals(const std::vector<std::uint32_t>& indices) {
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            MeshVertex& a = out_.vertices[indices[i]];
            MeshVertex& b = out_.vertices[indices[i + 1]];
            MeshVertex& c = out_.vertices[indices[i + 2]];
            // The cross product is negated because front faces are clockwise by now. For corners
            // (0,0,0), (0,1,0), (1,0,0) it is (0,0,-1), and the normal becomes (0,0,1). Its length
            // grows with the triangle's area, so large faces pull a shared vertex's normal more
            // than small ones.
            const Vec3 n = Cross(b.position - a.position, c.position - a.position) * -1.0f;
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        // Runs after all faces have been summed. A vertex named by several indices is normalised
        // again, which does not change its direction.
        for (std::uint32_t i : indices) out_.vertices[i].normal = out_.vertices[i].normal.Normalized();
    }

    const tinygltf::Model& model_;
    const EncodedImages& images_;
    GltfMesh& out_;
    std::map<int, GltfMaterial> materials_;  // each decoded once, however many primitives share it
};

// glTF nests nodes as a tree: a node reached twice, a child that does not exist or a tree deeper than
// the engine's objects may nest is a damaged file.

std::string NodeName(const tinygltf::Node& node, int index) {
    // The index stands in for a missing name, so the result is not empty. NodePaths relies on
    // this, because an empty path there marks a node as not visited.
    if (node.name.empty()) return "node " + std::to_string(index);
    std::string name = node.name;
    // '/' separates a path and ':' a component in links and overrides.
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ':', '_');
    return name;
}

// A glTF matrix seen through the mirror in X: S M S with S = diag(-1, 1, 1).
// The node's transform mirrored, taken apart as position, rotation and scale; a mirroring transform
// keeps its mirror in the X scale.
Mat4 MirroredX(Mat4 m) {
    // Negates the entries where exactly one of row and column is 0; m(0, 0) would be negated twice
    // and so keeps its sign. A translation of 5 in X becomes -5, for example. Applying it twice
    // gives back the original matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if ((r == 0) != (c == 0)) m(r, c) = -m(r, c);
    return m;
}

// Takes the mirrored matrix apart: position from the last column, scale from the lengths of the
// three axis columns, rotation from the Z and Y axes.
void LocalTransform(const tinygltf::Node& node, GltfNode& out) {
    const Mat4 m = MirroredX(NodeMatrix(node));
    out.position = {m(0, 3), m(1, 3), m(2, 3)};
    Vec3 axes[3];
    for (int c = 0; c < 3; ++c) axes[c] = {m(0, c), m(1, c), m(2, c)};
    out.scale = {axes[0].Length(), axes[1].Length(), axes[2].Length()};
    // Lengths are not negative, so a mirror has to be put back by hand, and X carries it whichever
    // axis caused it. A scale of (1, -1, 1) comes out as (-1, 1, 1) with a half turn about Z,
    // which multiplies to the same matrix.
    if (Determinant3(m) < 0.0f) out.scale.x = -out.scale.x;
    // A flattened Y or Z axis has no direction and would divide by zero below. Position and scale
    // are already stored, and the rotation keeps its starting value.
    if (out.scale.y == 0.0f || out.scale.z == 0.0f) return;
    out.rotation = Quat::LookRotation(axes[2] * (1.0f / out.scale.z), axes[1] * (1.0f / out.scale.y));
}

// Builds the GltfNode tree of a scene and checks the model along the way, stopping at the first
// fault with a message that says where it is. Node goes depth first and marks what it reaches,
// calling MeshOf and JointsWithin for the meshes it meets; accessors and skins are checked once
// the tree is complete. The marks are not cleared, so a Checker serves for one call of Roots.
class Checker {
public:
    explicit Checker(const tinygltf::Model& model) : model_(model), reached_(model.nodes.size(), false) {}

    bool Roots(const std::vector<int>& roots, std::vector<GltfNode>& out, std::string& error) {
        for (int root : roots) {
            GltfNode node;
            if (!Node(root, "scene", 0, node, error)) return false;
            out.push_back(std::move(node));
        }
        // Skins comes after the walk because it asks which nodes were reached; before that, every
        // joint would look foreign to the scene.
        return Accessors(error) && Skins(error);
    }

private:
    bool Node(int index, const std::string& from, int depth, GltfNode& out, std::string& error) {
        const std::string place = "node " + std::to_string(index);
        if (index < 0 || index >= static_cast<int>(model_.nodes.size()))
            return Fail(from + ": " + place + " does not exist", error);
        // This also catches loops: a node that is its own descendant is met a second time, as it
        // is marked before its children are visited.
        if (reached_[static_cast<std::size_t>(index)])
            return Fail(place + ": has more than one parent", error);
        if (depth >= kMaxNodeDepth)
            return Fail(place + ": nodes nest deeper than " + std::to_string(kMaxNodeDepth), error);
        reached_[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
        out.name = NodeName(node, index);
        LocalTransform(node, out);
        if (node.mesh >= 0 && !MeshOf(node.mesh, place, error)) return false;
        if (node.skin >= static_cast<int>(model_.skins.size()))
            return Fail(place + ": skin " + std::to_string(node.skin) + " does not exist", error);
        // The order of these checks matters: JointsWithin indexes both the mesh and the skin
        // without testing them, and relies on the lines above having done so.
        if (node.skin >= 0 && node.mesh >= 0 && !JointsWithin(node.mesh, node.skin, place, error)) return false;
        out.mesh = node.mesh;
        // A skin on a node without a mesh has nothing to deform and is dropped.
        out.skin = node.mesh >= 0 ? node.skin : -1;
        for (int child : node.children) {
            GltfNode c;
            if (!Node(child, place, depth + 1, c, error)) return false;
            out.children.push_back(std::move(c));
        }
        return true;
    }

    bool MeshOf(int index, const std::string& from, std::string& error) {
        // Only the upper limit is tested, because Node calls this only for an index of 0 or more.
        if (index >= static_cast<int>(model_.meshes.size()))
            return Fail(from + ": mesh " + std::to_string(index) + " does not exist", error);
        const tinygltf::Mesh& mesh = model_.meshes[static_cast<std::size_t>(index)];
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const std::string place = "mesh " + std::to_string(index) + ": primitive " + std::to_string(p);
            const tinygltf::Primitive& primitive = mesh.primitives[p];
            if (!primitive.attributes.count("POSITION")) return Fail(place + ": no POSITION", error);
            for (const auto& [attribute, accessor] : primitive.attributes) {
                // A vertex carries four joints and weights at most, so a second set is refused
                // rather than silently dropped, which would distort the pose.
                if (attribute == "JOINTS_1" || attribute == "WEIGHTS_1")
                    return Fail(place + ": more than four weights a vertex (" + attribute + ")", error);
                if (!AccessorExists(accessor))
                    return Fail(place + ": " + attribute + ": accessor " + std::to_string(accessor) +
                                    " does not exist",
                                error);
            }
            // Comes after the loop above, since SkinAttributes looks accessors up by index and
            // needs them proven to exist.
            if (!SkinAttributes(primitive, place, error)) return false;
            if (primitive.indices >= 0 && !AccessorExists(primitive.indices))
                return Fail(
                    place + ": indices: accessor " + std::to_string(primitive.indices) + " does not exist",
                    error);
        }
        return true;
    }

    // Gives the accessor's index, or -1 when the primitive lacks the attribute.
    static int Attribute(const tinygltf::Primitive& p, const char* name) {
        const auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    }

    // Joints come as unsigned bytes or shorts with their weights beside them; each vertex's
    // weights lie in 0..1 and add up to 1 (within what 8-bit weights round to).
    bool SkinAttributes(const tinygltf::Primitive& p, const std::string& place, std::string& error) const {
        const int joints = Attribute(p, "JOINTS_0"), weights = Attribute(p, "WEIGHTS_0");
        if (joints < 0 && weights < 0) return true;
        if (joints < 0 || weights < 0) return Fail(place + ": JOINTS_0 and WEIGHTS_0 come together", error);
        const int jointType = model_.accessors[static_cast<std::size_t>(joints)].componentType;
        if (jointType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && jointType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
            return Fail(place + ": JOINTS_0: expected unsigned bytes or shorts", error);
        std::string why;
        AccessorReader reader(model_, weights, why);
        // The reader's message already names the accessor, so the place is not put in front.
        if (!reader.Ok()) return Fail(why, error);
        // The loop below reads four components per vertex; with fewer, the last ones would come
        // from beyond the element.
        if (reader.Components() != 4) return Fail(place + ": WEIGHTS_0: expected four weights a vertex", error);
        for (std::size_t v = 0; v < reader.Count(); ++v) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const float w = reader.Get(v, k);
                // Written as a negated range test so that NaN is refused too: both comparisons are
                // false for it, whereas w < 0 || w > 1 would let it through.
                if (!(w >= 0.0f && w <= 1.0f))
                    return Fail(place + ": WEIGHTS_0: vertex " + std::to_string(v) + ": weight " + Number(w) +
                                    " is outside 0..1",
                                error);
                sum += w;
            }
            // Four weights rounded to 8 bits can be off by half of 1/255 each, about 0.008
            // together, which fits within 0.02. A sum of 0.97 is refused.
            if (std::fabs(sum - 1.0f) > 0.02f)
                return Fail(place + ": WEIGHTS_0: vertex " + std::to_string(v) + ": weights add up to " +
                                Number(sum) + ", not 1",
                            error);
        }
        return true;
    }

    // Every joint a skinned mesh's vertices name is one of its skin's.
    bool JointsWithin(int mesh, int skin, const std::string& place, std::string& error) const {
        // Joint numbers in vertices count into the skin's own joint list, not into the model's
        // nodes. With 20 joints, 19 is the highest number allowed.
        const std::size_t count = model_.skins[static_cast<std::size_t>(skin)].joints.size();
        const auto& primitives = model_.meshes[static_cast<std::size_t>(mesh)].primitives;
        for (std::size_t p = 0; p < primitives.size(); ++p) {
            const int joints = Attribute(primitives[p], "JOINTS_0");
            // A primitive without joints has nothing to compare with the skin.
            if (joints < 0) continue;
            std::string why;
            AccessorReader reader(model_, joints, why);
            if (!reader.Ok()) return Fail(why, error);
            for (std::size_t v = 0; v < reader.Count(); ++v)
                for (int k = 0; k < reader.Components(); ++k)
                    if (reader.Get(v, k) >= static_cast<float>(count))
                        return Fail(place + ": mesh " + std::to_string(mesh) + ": primitive " + std::to_string(p) +
                                        ": JOINTS_0: vertex " + std::to_string(v) + " names joint " +
                                        Number(reader.Get(v, k)) + " of skin " + std::to_string(skin) +
                                        ", which has " + std::to_string(count),
                                    error);
        }
        return true;
    }

    // The stream prints a short form such as 1.5, where std::to_string would give 1.500000.
    static std::string Number(float v) {
        std::ostringstream text;
        text << v;
        return text.str();
    }

    // Building a reader is the check itself. It covers accessors no mesh uses as well, such as
    // bind matrices, so LoadGltfNodes can read those without asking Ok() again.
    bool Accessors(std::string& error) const {
        for (std::size_t i = 0; i < model_.accessors.size(); ++i) {
            std::string why;
            if (!AccessorReader(model_, static_cast<int>(i), why).Ok()) return Fail(why, error);
        }
        return true;
    }

    bool Skins(std::string& error) const {
        for (std::size_t s = 0; s < model_.skins.size(); ++s) {
            const tinygltf::Skin& skin = model_.skins[s];
            const std::string place = "skin " + std::to_string(s);
            if (skin.joints.size() > kMaxSkinJoints)
                return Fail(place + ": " + std::to_string(skin.joints.size()) + " joints, more than the " +
                                std::to_string(kMaxSkinJoints) + " a skin may have",
                            error);
            // Joints are handed on as node paths, and only nodes reached from the scene's roots
            // get one. The range test comes first, as reached_ is indexed by the joint.
            for (int joint : skin.joints)
                if (joint < 0 || joint >= static_cast<int>(reached_.size()) ||
                    !reached_[static_cast<std::size_t>(joint)])
                    return Fail(place + ": joint " + std::to_string(joint) + " is not a node of the scene",
                                error);
            // Bind matrices are optional; LoadGltfNodes fills in the identity for a skin without
            // them.
            if (skin.inverseBindMatrices < 0) continue;
            if (!AccessorExists(skin.inverseBindMatrices))
                return Fail(place + ": inverse bind matrices: accessor " +
                                std::to_string(skin.inverseBindMatrices) + " does not exist",
                            error);
            const tinygltf::Accessor& a =
                model_.accessors[static_cast<std::size_t>(skin.inverseBindMatrices)];
            // More matrices than joints are accepted and the surplus is not read; with fewer, the
            // reading loop would run past the accessor.
            if (a.type != TINYGLTF_TYPE_MAT4 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
                a.count < skin.joints.size())
                return Fail(place + ": inverse bind matrices: expected a float MAT4 for each joint", error);
        }
        return true;
    }

    bool AccessorExists(int index) const {
        return index >= 0 && index < static_cast<int>(model_.accessors.size());
    }
    // Returns false so that a check can store its message and leave in one statement.
    static bool Fail(std::string why, std::string& error) {
        error = std::move(why);
        return false;
    }

    const tinygltf::Model& model_;
    // By node index: set by Node as it goes, read by Node to find repeats and by Skins to find
    // joints outside the scene.
    std::vector<bool> reached_;
};

// Reads the file, every file it names kept beside it or below, keeping its pictures undecoded in
// `images` (none without); errors start with `name`.
bool ReadModel(const fs::path& file, const std::string& name, EncodedImages* images, tinygltf::Model& model,
               std::string& error) {
    std::error_code ec;
    // The folder is taken from the canonical path of the model, so a model opened through a link
    // is confined to the folder of the real file.
    Sandbox box{fs::weakly_canonical(file, ec).parent_path()};
    tinygltf::TinyGLTF loader;
    // The callbacks keep a bare pointer to `box`, which works because the loader lives and dies in
    // this function as well.
    loader.SetFsCallbacks({SandboxExists, SandboxExpand, SandboxRead, NoWrite, &box});
    // Set before loading: tinygltf's own decoder is compiled out, so it needs one of these
    // callbacks for any picture it meets.
    if (images)
        loader.SetImageLoader(KeepEncoded, images);
    else
        loader.SetImageLoader(SkipImage, nullptr);
    std::string err, warn;
    // The extension, not the content, decides between the binary and the JSON form. Warnings are
    // collected but not passed on.
    const bool ok = file.extension() == ".glb" ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                                               : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    if (ok) return true;
    while (!err.empty() && err.back() == '\n') err.pop_back();
    error = name + ": " + (err.empty() ? "cannot read the file" : err);
    return false;
}

// Gives the roots of the default scene, or of the first scene when no valid default is named. The
// result refers into the model and must not outlive it; a model without scenes yields a shared
// empty list.
const std::vector<int>& SceneRoots(const tinygltf::Model& model) {
    static const std::vector<int> none;
    if (model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size()))
        return model.scenes[static_cast<std::size_t>(model.defaultScene)].nodes;
    return model.scenes.empty() ? none : model.scenes[0].nodes;
}

// Each node of the default scene by its path below the model's root, as the prefab names them.
void NodePaths(const tinygltf::Model& model, int index, const std::string& parent, int depth,
               std::vector<std::string>& paths) {
    // `paths` must have one entry per node beforehand. A filled entry marks a visited node, so the
    // first path found is kept and a loop ends here.
    if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth >= kMaxNodeDepth ||
        !paths[static_cast<std::size_t>(index)].empty())
        return;
    const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
    // A child "arm" of a root "hero" gets "hero/arm"; a root has no leading slash.
    const std::string path = (parent.empty() ? "" : parent + "/") + NodeName(node, index);
    paths[static_cast<std::size_t>(index)] = path;
    for (int child : node.children) NodePaths(model, child, path, depth + 1, paths);
}

// glTF's right-handed values seen through the mirror in X.
Vec4 Mirrored(GltfChannel::Property property, Vec4 v) {
    // Matches what MirroredX does to a matrix, so that animated values and the resting pose from
    // LocalTransform agree.
    switch (property) {
        case GltfChannel::Property::Translation:
            return {-v.x, v.y, v.z, 0.0f};
        case GltfChannel::Property::Rotation:
            // Mirroring X keeps turns about X and reverses those about Y and Z. A quarter turn
            // about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
            return {v.x, -v.y, -v.z, v.w};
        case GltfChannel::Property::Scale:
            break;
    }
    return v;
}

// A quaternion of length 0 has no direction and becomes the identity (0, 0, 0, 1) instead of a
// division by zero.
Vec4 Normalized4(Vec4 q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0f ? Vec4{q.x / length, q.y / length, q.z / length, q.w / length} : Vec4{0, 0, 0, 1};
}

constexpr int kSplinePieces = 8;  // straight pieces a cubic-spline segment is sampled into

// Turns one animation channel into a list of times and values in the engine's space. Cubic splines
// are sampled into straight pieces, so a player needs only steps and straight lines. `out`
// receives the channel only once it has been read completely.
bool ReadChannel(const tinygltf::Model& model, const tinygltf::Animation& animation, std::size_t c,
                 const std::vector<std::string>& paths, std::vector<GltfChannel>& out, std::string& error) {
    const tinygltf::AnimationChannel& channel = animation.channels[c];
    const std::string place = "animation " + animation.name + ": channel " + std::to_string(c);
    GltfChannel result;
    if (channel.target_path == "translation")
        result.property = GltfChannel::Property::Translation;
    else if (channel.target_path == "rotation")
        result.property = GltfChannel::Property::Rotation;
    else if (channel.target_path == "scale")
        result.property = GltfChannel::Property::Scale;
    else
        return true;  // morph weights are not played
    const int node = channel.target_node;
    // An empty path means NodePaths did not reach the node, so the prefab has no object that the
    // channel could move.
    if (node < 0 || node >= static_cast<int>(paths.size()) || paths[static_cast<std::size_t>(node)].empty()) {
        error = place + ": node " + std::to_string(node) + " is not a node of the scene";
        return false;
    }
    result.path = paths[static_cast<std::size_t>(node)];
    if (channel.sampler < 0 || channel.sampler >= static_cast<int>(animation.samplers.size())) {
        error = place + ": sampler " + std::to_string(channel.sampler) + " does not exist";
        return false;
    }
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
    AccessorReader input(model, sampler.input, error);
    if (!input.Ok()) return false;
    AccessorReader output(model, sampler.output, error);
    if (!output.Ok()) return false;
    const int width = result.property == GltfChannel::Property::Rotation ? 4 : 3;
    const bool cubic = sampler.interpolation == "CUBICSPLINE";
    const std::size_t keys = input.Count();
    // A cubic spline stores three values per key (in-tangent, value, out-tangent), so 5 keys need
    // 15 values. Refusing 0 keys means a finished channel has at least one.
    if (output.Components() != width || output.Count() != keys * (cubic ? 3 : 1) || keys == 0) {
        error = place + ": its keys and values do not match";
        return false;
    }
    result.step = sampler.interpolation == "STEP";
    using Values = std::array<float, 4>;
    // For translation and scale only three components are read, and the fourth stays 0.
    auto value = [&](std::size_t i) {
        Values v{};
        for (int k = 0; k < width; ++k) v[static_cast<std::size_t>(k)] = output.Get(i, k);
        return v;
    };
    auto add = [&](float time, const Values& a) {
        Vec4 v{a[0], a[1], a[2], a[3]};
        // Blending unit quaternions in the spline gives results that are not of length 1, so every
        // rotation is normalised before it is stored.
        if (result.property == GltfChannel::Property::Rotation) v = Normalized4(v);
        result.times.push_back(time);
        result.values.push_back(Mirrored(result.property, v));
    };
    for (std::size_t k = 0; k < keys; ++k) {
        const float time = input.Get(k, 0);
        // Compared with the last stored time, which within a spline is the last sampled piece;
        // equal times pass. The k > 0 test comes first because the list is empty at the first key.
        // NaN would slip through the comparison, hence isfinite.
        if (!std::isfinite(time) || (k > 0 && time < result.times.back())) {
            error = place + ": key times must rise";
            return false;
        }
        // The last key of a spline starts no segment, so only its value is stored, found at 3k + 1
        // between its two tangents.
        if (!cubic || k + 1 == keys) {
            add(time, value(cubic ? k * 3 + 1 : k));
            continue;
        }
        // Hermite segment from key k to k + 1: values at 3k + 1, out-tangent 3k + 2, in-tangent 3k + 3.
        const float dt = input.Get(k + 1, 0) - time;
        const Values p0 = value(k * 3 + 1), m0 = value(k * 3 + 2), m1 = value(k * 3 + 3),
                     p1 = value(k * 3 + 4);
        // Piece 0 falls on key k itself, and the end point is left to the next key, so no time is
        // stored twice. Three keys give 2 * 8 + 1 = 17 samples.
        for (int piece = 0; piece < kSplinePieces; ++piece) {
            const float t = static_cast<float>(piece) / kSplinePieces, t2 = t * t, t3 = t2 * t;
            const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2,
                        h11 = t3 - t2;
            Values v{};
            // The tangents are slopes per unit of time and are scaled by dt to fit t, which runs
            // from 0 to 1. Halfway, at t = 0.5, the factors are 0.5 for both values, 0.125 for the
            // out-tangent and -0.125 for the in-tangent.
            for (std::size_t i = 0; i < 4; ++i)
                v[i] = h00 * p0[i] + h10 * dt * m0[i] + h01 * p1[i] + h11 * dt * m1[i];
            add(time + t * dt, v);
        }
    }
    out.push_back(std::move(result));
    return true;
}

}  // namespace

// Loads the node tree and the skins, without geometry or pictures. `out.roots` is filled while the
// model is being checked, so after a failure it may hold part of the tree.
bool LoadGltfNodes(const fs::path& file, const std::string& name, GltfScene& out, std::string& error) {
    tinygltf::Model model;
    if (!ReadModel(file, name, nullptr, model, error)) return false;
    std::string why;
    if (!Checker(model).Roots(SceneRoots(model), out.roots, why)) {
        error = name + ": " + why;
        return false;
    }
    std::vector<std::string> paths(model.nodes.size());
    // Uses the same roots and NodeName as the Checker, so the paths match the names in the tree.
    for (int root : SceneRoots(model)) NodePaths(model, root, "", 0, paths);
    // Skins are appended in the file's order, because GltfNode::skin holds the file's index; this
    // expects `out.skins` to start empty.
    for (const tinygltf::Skin& skin : model.skins) {
        GltfSkin& s = out.skins.emplace_back();
        for (int joint : skin.joints) s.joints.push_back(paths[static_cast<std::size_t>(joint)]);
        // The identity stands for a skin without bind matrices, so both lists have the same length
        // either way.
        s.inverseBindMatrices.assign(skin.joints.size(), Mat4::Identity());
        if (skin.inverseBindMatrices < 0) continue;
        AccessorReader binds(model, skin.inverseBindMatrices, why);
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            Mat4 m;
            for (int k = 0; k < 16; ++k) m.m[k] = binds.Get(j, k);
            // Mesh and joints both live in the mirrored space, so the matrix between them needs
            // the mirror on both sides.
            s.inverseBindMatrices[j] = MirroredX(m);
        }
    }
    return true;
}

// Flattens the whole default scene into one mesh at rest, with each node's transform applied to
// the vertices. `out` is added to rather than cleared, so it should come in empty.
bool LoadGltf(const fs::path& file, GltfMesh& out, std::string& error) {
    const std::string name = "model " + file.string();
    tinygltf::Model model;
    EncodedImages images;
    if (!ReadModel(file, name, &images, model, error)) return false;
    Flattener flat(model, images, out);
    std::string why;
    for (int root : SceneRoots(model))
        if (!flat.Node(root, Mat4::Identity(), 0, why)) {
            error = name + ": " + why;
            return false;
        }
    // A scene with only empty nodes, points or lines loads without a fault but draws nothing, and
    // is reported as an error here.
    if (!out.indices.empty()) return true;
    error = name + ": no triangles in the default scene";
    return false;
}

// Loads a single mesh by its index in the file, with joints and weights if it has them. The
// identity matrix leaves the vertices in the mesh's own space, so the transform of a node using it
// must be applied elsewhere.
bool LoadGltfMesh(const fs::path& file, int mesh, GltfMesh& out, std::string& error) {
    const std::string name = "model " + file.string();
    tinygltf::Model model;
    EncodedImages images;
    if (!ReadModel(file, name, &images, model, error)) return false;
    std::string why;
    if (!Flattener(model, images, out).Mesh(mesh, Mat4::Identity(), true, why)) {
        error = name + ": " + why;
        return false;
    }
    if (!out.indices.empty()) return true;
    error = name + ": mesh " + std::to_string(mesh) + " has no triangles";
    return false;
}

// Reads the channels of one animation by name. Their node paths are built as in LoadGltfNodes, so
// they name the same objects. If a channel fails, those read before it remain in `out`.
bool LoadGltfAnimation(const fs::path& file, const std::string& name, const std::string& animation,
                       std::vector<GltfChannel>& out, std::string& error) {
    tinygltf::Model model;
    if (!ReadModel(file, name, nullptr, model, error)) return false;
    std::vector<std::string> paths(model.nodes.size());
    for (int root : SceneRoots(model)) NodePaths(model, root, "", 0, paths);
    std::string known;
    for (const tinygltf::Animation& a : model.animations) {
        // Names are gathered during the search so that a failed lookup can list what the file
        // offers.
        known += (known.empty() ? "" : ", ") + a.name;
        if (a.name != animation) continue;
        std::string why;
        for (std::size_t c = 0; c < a.channels.size(); ++c)
            if (!ReadChannel(model, a, c, paths, out, why)) {
                error = name + ": " + why;
                return false;
            }
        // Only the first animation of that name is read, even if another one shares it.
        return true;
    }
    error = name + ": no animation '" + animation + "' (it has: " + (known.empty() ? "none" : known) + ")";
    return false;
}

}  // namespace nc
