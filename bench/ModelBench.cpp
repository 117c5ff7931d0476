// Model loading: a 20k-triangle skinned model with four 2048-pixel textures, read as a prefab and
// its mesh decoded with the renderer's materials (textures and mip chains on the CPU; the upload
// to the GPU is not counted).
#include "MazeBench.h"
#include "engine/core/Json.h"
#include "engine/geometry/GltfLoader.h"
#include "engine/image/Image.h"
#include "engine/render/RenderMesh.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace nc {
namespace {

// Builds a synthetic skinned glTF model on disk and times how long the engine takes to load it.
// Geometry goes block by block into one byte buffer while matching JSON views and accessors are
// recorded, and the document at the end refers to those blocks by number, so the order of the
// blocks matters. A static folder object writes the files on the benchmark's first call and keeps
// them for later calls, so writing falls outside the timed loop. Each timed pass then reads the
// nodes, decodes the mesh and asks for its materials.
constexpr int kGrid = 100;  // 100 x 100 quads: 20k triangles
constexpr int kJoints = 32;
constexpr int kTextureSize = 2048;

// Copies the value's bytes as they lie in memory, so the argument's type sets the width in the
// file: a float takes four bytes, a std::uint8_t one. It suits plain number types only, and glTF
// wants them little-endian, as the machine must be.
template <class T>
void Append(std::vector<unsigned char>& data, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    data.insert(data.end(), bytes, bytes + sizeof(T));
}

// Writes the model into `dir` and gives the .gltf's path.
std::filesystem::path WriteModel(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::vector<unsigned char> data;
    Json views = Json::array(), accessors = Json::array();
    // Closes the block that began at `start`: its length is whatever has been appended since, so
    // call it before the next block begins. Views and accessors grow together, so the n-th call
    // makes accessor n, counted from 0.
    auto view = [&](std::size_t start, int componentType, int count, const char* type) {
        views.push_back({{"buffer", 0}, {"byteOffset", start}, {"byteLength", data.size() - start}});
        accessors.push_back({{"bufferView", views.size() - 1},
                             {"componentType", componentType},
                             {"count", count},
                             {"type", type}});
    };
    // A row of 100 quads needs 101 vertices, so there are 101 x 101 = 10201 in all, and every
    // per-vertex block below must hold that many entries.
    const int side = kGrid + 1, vertices = side * side;
    std::size_t start = data.size();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (float v : {x * 0.01f, y * 0.02f, 0.0f}) Append(data, v);
    view(start, 5126, vertices, "VEC3");
    // glTF requires bounds on the position accessor; these follow the spacing above, up to 1 in x
    // and 2 in y.
    accessors.back()["min"] = {0, 0, 0};
    accessors.back()["max"] = {kGrid * 0.01f, kGrid * 0.02f, 0};
    start = data.size();
    for (int i = 0; i < vertices; ++i)
        for (float v : {0.0f, 0.0f, 1.0f}) Append(data, v);
    view(start, 5126, vertices, "VEC3");
    start = data.size();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (float v : {static_cast<float>(x) / kGrid, static_cast<float>(y) / kGrid}) Append(data, v);
    view(start, 5126, vertices, "VEC2");
    start = data.size();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto joint = static_cast<std::uint8_t>(y * (kJoints - 1) / kGrid);
            for (std::uint8_t j :
                 {joint, static_cast<std::uint8_t>(joint + 1), std::uint8_t{0}, std::uint8_t{0}})
                Append(data, j);
        }
    view(start, 5121, vertices, "VEC4");
    start = data.size();
    // Weights pair with the four joint slots by position and sum to 1; the two zeros switch off
    // the unused slots.
    for (int i = 0; i < vertices; ++i)
        for (float w : {0.5f, 0.5f, 0.0f, 0.0f}) Append(data, w);
    view(start, 5126, vertices, "VEC4");
    start = data.size();
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            const auto a = static_cast<std::uint32_t>(y * side + x);
            // Two triangles a quad, both counter-clockwise seen from +z, to agree with the
            // normals. The first quad gives 0, 1, 101 and 1, 102, 101.
            for (std::uint32_t i :
                 {a, a + 1, a + side, a + 1, a + side + 1, a + static_cast<std::uint32_t>(side)})
                Append(data, i);
        }
    view(start, 5125, kGrid * kGrid * 6, "SCALAR");
    start = data.size();
    for (int j = 0; j < kJoints; ++j)
        for (int k = 0; k < 16; ++k) Append(data, k % 5 == 0 ? 1.0f : (k == 13 ? -0.06f * j : 0.0f));
    view(start, 5126, kJoints, "MAT4");
    std::ofstream(dir / "model.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    Json images = Json::array(), textures = Json::array();
    for (int t = 0; t < 4; ++t) {
        Image image;
        image.width = image.height = kTextureSize;
        image.pixels.resize(static_cast<std::size_t>(kTextureSize) * kTextureSize * 4);
        // Mixing in `t` makes the four textures differ.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>((i * 2654435761u >> 13) ^ (i >> 11) ^ t);
        std::string error;
        const std::string name = "texture" + std::to_string(t) + ".png";
        WritePng((dir / name).string(), image, error);
        images.push_back({{"uri", name}});
        textures.push_back({{"source", t}});
    }
    Json nodes = Json::array({{{"name", "Body"}, {"mesh", 0}, {"skin", 0}}}), joints = Json::array();
    for (int j = 0; j < kJoints; ++j) {
        nodes.push_back({{"name", "Bone" + std::to_string(j)}, {"translation", {0, j == 0 ? 0.0 : 0.06, 0}}});
        // Body is node 0, so bone j is node j + 1 and its child is node j + 2; the last bone has
        // none.
        if (j + 1 < kJoints) nodes.back()["children"] = {j + 2};
        joints.push_back(j + 1);
    }
    // The accessor numbers here are the order of the view() calls: 0 to 4 the vertex attributes, 5
    // the indices, 6 the inverse bind matrices. The scene lists only the body and the root bone,
    // since the other bones hang from that one.
    const Json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0, 1}}}}},
        {"nodes", nodes},
        {"skins", {{{"joints", joints}, {"inverseBindMatrices", 6}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes",
               {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}, {"JOINTS_0", 3}, {"WEIGHTS_0", 4}}},
              {"indices", 5},
              {"material", 0}}}}}}},
        {"materials",
         {{{"pbrMetallicRoughness",
            {{"baseColorTexture", {{"index", 0}}}, {"metallicRoughnessTexture", {{"index", 1}}}}},
           {"normalTexture", {{"index", 2}}},
           {"emissiveTexture", {{"index", 3}}}}}},
        {"textures", textures},
        {"images", images},
        {"buffers", {{{"uri", "model.bin"}, {"byteLength", data.size()}}}},
        {"bufferViews", views},
        {"accessors", accessors},
    };
    std::ofstream(dir / "model.gltf") << doc.dump();
    return dir / "model.gltf";
}

// The model, written once per run into a folder of its own, which goes when the run ends.
struct ModelFolder {
    const std::filesystem::path dir = bench::BenchTempFolder("model");
    // Must stay declared after `dir`, which its initializer reads.
    const std::filesystem::path file = WriteModel(dir);
    ModelFolder() = default;
    // A copy's destructor would delete the folder while the other still used it.
    ModelFolder(const ModelFolder&) = delete;
    ModelFolder& operator=(const ModelFolder&) = delete;
    ~ModelFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void BM_Model_LoadSkinnedTextured(benchmark::State& state) {
    static const ModelFolder model;
    const std::filesystem::path& file = model.file;
    std::string error;
    for (auto _ : state) {
        // Scene and mesh are local to the pass, so freeing them is timed too.
        GltfScene scene;
        if (!LoadGltfNodes(file, "model.gltf", scene, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto mesh = Mesh::Decode(file.string() + "#0", error);
        if (!mesh) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(FileMaterials(*mesh).size());
    }
}
BENCHMARK(BM_Model_LoadSkinnedTextured)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nc
