// glTF 2.0 models through tinygltf: mesh nodes flattened into one mesh in the engine's left-handed world.
#include "engine/geometry/GltfLoader.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <fstream>

namespace nc {

namespace {

namespace fs = std::filesystem;

// Every file a model names must sit in the model's folder or below it; nothing is expanded by a shell.
struct Sandbox {
    fs::path root;
};

bool Inside(const std::string& file, const Sandbox& box) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(file), ec);
    if (ec) return false;
    const auto rel = full.lexically_relative(box.root);
    return !rel.empty() && *rel.begin() != "..";
}

bool SandboxExists(const std::string& file, void* user) {
    std::error_code ec;
    return Inside(file, *static_cast<Sandbox*>(user)) && fs::is_regular_file(file, ec);
}

std::string SandboxExpand(const std::string& path, void*) {
    return path;
}

bool SandboxRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    if (!Inside(file, *static_cast<Sandbox*>(user))) {
        if (err) *err += "refers to '" + file + "', outside the model's folder\n";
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

bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Reads element i of an accessor as up to 4 floats, honouring stride and normalisation, within bounds.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return;
        }
        const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) {
            error = "sparse accessors are not supported";
            return;
        }
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size())) {
            error = "accessor " + std::to_string(index) + " has no buffer view";
            return;
        }
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
            error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
            return;
        }
        const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
        components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        componentSize_ = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (components_ <= 0 || componentSize_ <= 0) {
            error = "accessor " + std::to_string(index) + " has an unknown type";
            return;
        }
        componentType_ = a.componentType;
        normalized_ = a.normalized;
        count_ = a.count;
        const std::size_t element = static_cast<std::size_t>(components_ * componentSize_);
        stride_ = view.byteStride ? view.byteStride : element;
        const std::size_t start = view.byteOffset + a.byteOffset;
        const std::size_t end = count_ == 0 ? start : start + stride_ * (count_ - 1) + element;
        if (end > data.size() || end > view.byteOffset + view.byteLength) {
            error = "accessor " + std::to_string(index) + " reaches past its buffer";
            return;
        }
        base_ = data.data() + start;
        ok_ = true;
    }

    bool Ok() const { return ok_; }
    std::size_t Count() const { return count_; }
    int Components() const { return components_; }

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
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                return static_cast<float>(Load<std::uint32_t>(p));
            default:
                return 0.0f;
        }
    }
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
        T v{};
        std::memcpy(&v, p, sizeof(T));
        return v;
    }
    template <class T>
    float Scale(T v, float max) const {
        return normalized_ ? std::max(static_cast<float>(v) / max, -1.0f) : static_cast<float>(v);
    }

    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0;
    std::size_t stride_ = 0;
    int components_ = 0;
    int componentSize_ = 0;
    int componentType_ = 0;
    bool normalized_ = false;
    bool ok_ = false;
};

Mat4 NodeMatrix(const tinygltf::Node& node) {
    Mat4 m;
    if (node.matrix.size() == 16) {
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

float Determinant3(const Mat4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

std::optional<Image> ImageOf(const tinygltf::Model& model, int textureIndex) {
    if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) return std::nullopt;
    const int source = model.textures[static_cast<std::size_t>(textureIndex)].source;
    if (source < 0 || source >= static_cast<int>(model.images.size())) return std::nullopt;
    const tinygltf::Image& im = model.images[static_cast<std::size_t>(source)];
    if (im.width <= 0 || im.height <= 0 || im.component != 4) return std::nullopt;
    const std::size_t pixels = static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height) * 4;
    const std::size_t bytesPer = im.bits == 16 ? 2 : 1;
    if (im.image.size() < pixels * bytesPer) return std::nullopt;
    Image out;
    out.width = im.width;
    out.height = im.height;
    out.pixels.resize(pixels);
    // 16-bit channels keep their high byte (little-endian storage).
    for (std::size_t i = 0; i < pixels; ++i) out.pixels[i] = im.image[i * bytesPer + bytesPer - 1];
    return out;
}

GltfMaterial MaterialOf(const tinygltf::Model& model, int index) {
    GltfMaterial out;
    if (index < 0 || index >= static_cast<int>(model.materials.size())) return out;
    const tinygltf::Material& m = model.materials[static_cast<std::size_t>(index)];
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4)
        out.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                         static_cast<float>(f[3])};
    out.baseColorImage = ImageOf(model, m.pbrMetallicRoughness.baseColorTexture.index);
    if (m.emissiveFactor.size() == 3)
        out.emissive = {static_cast<float>(m.emissiveFactor[0]), static_cast<float>(m.emissiveFactor[1]),
                        static_cast<float>(m.emissiveFactor[2]), 1.0f};
    out.emissiveImage = ImageOf(model, m.emissiveTexture.index);
    out.alphaBlend = m.alphaMode == "BLEND";
    out.doubleSided = m.doubleSided;
    return out;
}

class Flattener {
public:
    Flattener(const tinygltf::Model& model, GltfMesh& out) : model_(model), out_(out) {}

    bool Node(int index, const Mat4& parent, int depth, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model_.nodes.size()) || depth > 64) {
            error = "node " + std::to_string(index) + " does not exist or nests too deep";
            return false;
        }
        const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
        const Mat4 world = parent * NodeMatrix(node);
        if (node.mesh >= 0) {
            if (node.mesh >= static_cast<int>(model_.meshes.size())) {
                error = "node " + std::to_string(index) + " names mesh " + std::to_string(node.mesh) +
                        ", which does not exist";
                return false;
            }
            for (const tinygltf::Primitive& p : model_.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                if (!Primitive(p, world, error)) return false;
        }
        for (int child : node.children)
            if (!Node(child, world, depth + 1, error)) return false;
        return true;
    }

private:
    bool Primitive(const tinygltf::Primitive& p, const Mat4& world, std::string& error) {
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
        std::optional<AccessorReader> normals, uvs;
        if (normalIndex >= 0 && !normals.emplace(model_, normalIndex, error).Ok()) return false;
        if (uvIndex >= 0 && !uvs.emplace(model_, uvIndex, error).Ok()) return false;
        const std::size_t count = positions.Count();
        if ((normals && normals->Count() != count) || (uvs && uvs->Count() != count)) {
            error = "a primitive's attributes differ in length";
            return false;
        }
        // glTF is right-handed; mirroring X makes it left-handed and turns its counter-clockwise
        // front faces clockwise, as the engine wants them.
        const Mat4 normalMatrix = world.Inverse().Transposed();
        const auto first = static_cast<std::uint32_t>(out_.vertices.size());
        for (std::size_t i = 0; i < count; ++i) {
            MeshVertex v;
            Vec3 pos = world.MultiplyPoint({positions.Get(i, 0), positions.Get(i, 1), positions.Get(i, 2)});
            v.position = {-pos.x, pos.y, pos.z};
            if (normals) {
                Vec3 n =
                    normalMatrix.MultiplyVector({normals->Get(i, 0), normals->Get(i, 1), normals->Get(i, 2)})
                        .Normalized();
                v.normal = {-n.x, n.y, n.z};
            }
            if (uvs) v.uv = {uvs->Get(i, 0), 1.0f - uvs->Get(i, 1)};
            out_.vertices.push_back(v);
        }
        std::vector<std::uint32_t> indices;
        if (p.indices >= 0) {
            AccessorReader reader(model_, p.indices, error);
            if (!reader.Ok()) return false;
            for (std::size_t i = 0; i < reader.Count(); ++i) {
                const std::uint32_t index = reader.Index(i);
                if (index >= count) {
                    error = "an index points past its primitive's vertices";
                    return false;
                }
                indices.push_back(first + index);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) indices.push_back(first + static_cast<std::uint32_t>(i));
        }
        indices.resize(indices.size() / 3 * 3);
        if (Determinant3(world) < 0.0f)
            for (std::size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
        if (!normals) FlatNormals(indices);
        out_.subMeshes.push_back(
            {static_cast<std::uint32_t>(out_.indices.size()), static_cast<std::uint32_t>(indices.size())});
        out_.indices.insert(out_.indices.end(), indices.begin(), indices.end());
        out_.materials.push_back(MaterialOf(model_, p.material));
        return true;
    }

    // A model without normals gets face normals summed at each vertex.
    void FlatNormals(const std::vector<std::uint32_t>& indices) {
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            MeshVertex& a = out_.vertices[indices[i]];
            MeshVertex& b = out_.vertices[indices[i + 1]];
            MeshVertex& c = out_.vertices[indices[i + 2]];
            const Vec3 n = Cross(b.position - a.position, c.position - a.position) * -1.0f;
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (std::uint32_t i : indices) out_.vertices[i].normal = out_.vertices[i].normal.Normalized();
    }

    const tinygltf::Model& model_;
    GltfMesh& out_;
};

}  // namespace

bool LoadGltf(const fs::path& file, GltfMesh& out, std::string& error) {
    std::error_code ec;
    Sandbox box{fs::weakly_canonical(file, ec).parent_path()};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({SandboxExists, SandboxExpand, SandboxRead, NoWrite, &box});
    tinygltf::Model model;
    std::string err, warn;
    const std::string ext = file.extension().string();
    const bool ok = ext == ".glb" ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                                  : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    auto fail = [&](std::string why) {
        while (!why.empty() && why.back() == '\n') why.pop_back();
        error = "model " + file.string() + ": " + why;
        return false;
    };
    if (!ok) return fail(err.empty() ? "cannot read the file" : err);
    Flattener flat(model, out);
    std::vector<int> roots;
    if (model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size()))
        roots = model.scenes[static_cast<std::size_t>(model.defaultScene)].nodes;
    else if (!model.scenes.empty())
        roots = model.scenes[0].nodes;
    for (int root : roots)
        if (!flat.Node(root, Mat4::Identity(), 0, err)) return fail(err);
    if (out.indices.empty()) return fail("no triangles in the default scene");
    return true;
}

}  // namespace nc
