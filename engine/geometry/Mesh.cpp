// Meshes: bounds, the primitive shapes and glTF files turned into meshes.
#include "engine/geometry/Mesh.h"

#include "engine/core/AssetCache.h"
#include "engine/geometry/GltfLoader.h"
#include "engine/geometry/MeshCodec.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace nc {

// Turns built-in shapes, glTF files and arrays from code into Mesh objects. All three end in
// SetGeometry, which trims indices and sub-meshes to valid ranges, measures the bounds and raises
// the version. The shape makers fill a Builder, mostly through Grid or Revolve, and Primitive
// keeps each finished shape under a lock for reuse. The codec at the end tries a JSON string as a
// primitive name first, then loads it through the asset cache, and writes the name or path back.
Bounds Bounds::Transformed(const Mat4& m) const {
    const Vec3 c = m.MultiplyPoint(Center());
    const Vec3 e = Extents();
    Vec3 extents;
    for (int row = 0; row < 3; ++row) {
        // Absolute matrix entries give the farthest reach of the half sizes along this axis. Half
        // sizes (1, 1, 1) turned 45 degrees about Y reach 0.707 + 0.707 = 1.414 in x, so the new
        // box holds the moved one but may be looser than its contents.
        const float r = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
        (row == 0 ? extents.x : row == 1 ? extents.y : extents.z) = r;
    }
    return {c - extents, c + extents};
}

// A default box is the point at the origin, so growing one from there takes the origin in; start
// from a real point instead.
void Bounds::Encapsulate(const Bounds& o) {
    min = {std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)};
    max = {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)};
}

// Clamping gives the box's nearest point, which is p itself when p is inside. For a box from 0 to
// 1, p = (3, 0.5, 0.5) clamps to (1, 0.5, 0.5) and the result is 4.
float Bounds::SquaredDistance(Vec3 p) const {
    const Vec3 q{std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
    return (p - q).LengthSquared();
}

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices,
           std::vector<SubMesh> subMeshes, std::vector<SkinWeights> skin) {
    SetGeometry(std::move(vertices), std::move(indices), std::move(subMeshes), std::move(skin));
}

Mesh::~Mesh() = default;

void Mesh::SetGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices,
                       std::vector<SubMesh> subMeshes, std::vector<SkinWeights> skin) {
    assert(primitive_.empty() && "primitives are shared by every engine: copy one to change it");
    assert((skin.empty() || skin.size() == vertices.size()) && "one skin entry per vertex");
    vertices_ = std::move(vertices);
    // Compared with vertices_ because the parameter has just been moved from. Where asserts are
    // compiled out, a list of the wrong length is dropped and the mesh is unskinned.
    skin_ = skin.size() == vertices_.size() ? std::move(skin) : std::vector<SkinWeights>{};
    indices_ = std::move(indices);
    // Indices past the vertices would read outside the buffer on the GPU.
    const auto count = static_cast<std::uint32_t>(vertices_.size());
    std::erase_if(indices_, [count](std::uint32_t i) { return i >= count; });
    // Cuts a leftover index or two so that only whole triangles remain: 8 / 3 * 3 = 6.
    indices_.resize(indices_.size() / 3 * 3);
    subMeshes_ = std::move(subMeshes);
    if (subMeshes_.empty()) subMeshes_.push_back({0, static_cast<std::uint32_t>(indices_.size())});
    // The start is clamped before the count, so the unsigned subtraction cannot wrap. With 12
    // indices, {9, 6} becomes {9, 3} and {20, 6} becomes {12, 0}.
    for (SubMesh& s : subMeshes_) {
        s.firstIndex = std::min<std::uint32_t>(s.firstIndex, static_cast<std::uint32_t>(indices_.size()));
        s.indexCount =
            std::min<std::uint32_t>(s.indexCount, static_cast<std::uint32_t>(indices_.size()) - s.firstIndex);
    }
    bounds_ = {};
    if (!vertices_.empty()) {
        bounds_ = {vertices_[0].position, vertices_[0].position};
        for (const MeshVertex& v : vertices_) bounds_.Encapsulate({v.position, v.position});
    }
    // A mesh built from arrays is therefore at version 2, a default one at 1.
    ++version_;
}

// Every index must be below vertices.size(); nothing here checks it. The first pass sums
// directions per vertex, the second squares them to the normals, which are taken to be of unit
// length. Vertices that no triangle uses keep their tangent.
void GenerateTangents(std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices) {
    std::vector<Vec3> along(vertices.size()), up(vertices.size());  // summed d(position)/du and /dv
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const MeshVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                         &c = vertices[indices[i + 2]];
        const Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        const Vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        // Twice the triangle's signed area in texture space, negative where the texture is
        // mirrored. It is the divisor below, so values near zero are skipped.
        const float area = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(area) < 1e-12f) continue;  // no texture laid on this triangle
        // Solves e1 = u * d1.x + v * d1.y and e2 = u * d2.x + v * d2.y. With d1 = (1, 0) and d2 =
        // (0, 1), u is e1 and v is e2.
        const Vec3 u = (e1 * d2.y - e2 * d1.y) * (1.0f / area), v = (e2 * d1.x - e1 * d2.x) * (1.0f / area);
        for (std::size_t k = i; k < i + 3; ++k) {
            along[indices[k]] += u;
            up[indices[k]] += v;
        }
    }
    // A shared vertex comes up once per use, with the same result each time, since the sums no
    // longer change.
    for (std::uint32_t i : indices) {
        MeshVertex& vertex = vertices[i];
        const Vec3 n = vertex.normal;
        Vec3 t = along[i] - n * Dot(n, along[i]);
        // The helper axis is Y when the normal lies close to X, because the cross product of
        // near-parallel vectors would all but vanish.
        if (t.LengthSquared() < 1e-12f)  // a point the texture does not stretch over: any square axis
            t = Cross(n, std::fabs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
        t = t.Normalized();
        vertex.tangent = {t, Dot(Cross(n, t), up[i]) < 0.0f ? -1.0f : 1.0f};
    }
}

namespace {

// Collects triangles, turning each so that it faces the side its normal points to.
class Builder {
public:
    std::uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        vertices.push_back({p, n, uv});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
        const Vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        // Reorders by the summed corner normals, so makers may pass corners in either direction
        // and still get one consistent facing.
        if (Dot(Cross(pb - pa, pc - pa), n) > 0.0f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // The corners must run around the edge in order, as the split is along the diagonal from a to
    // c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Moves the arrays out, so this must be the last call on a builder.
    std::shared_ptr<Mesh> Build() { return std::make_shared<Mesh>(std::move(vertices), std::move(indices)); }

    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// A flat grid through `center`, `cells` squares a side, spanning right and up (half sizes given).
void Grid(Builder& b, Vec3 center, Vec3 halfRight, Vec3 halfUp, int cells) {
    const Vec3 normal =
        Cross(halfRight, halfUp).Normalized() * -1.0f;  // toward the viewer who sees right and up
    // Offset of this grid's vertices, which lets MakeBox put six grids into one builder.
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / cells, v = static_cast<float>(y) / cells;
            b.Vertex(center + halfRight * (u * 2.0f - 1.0f) + halfUp * (v * 2.0f - 1.0f), normal, {u, v});
        }
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // Lower left corner of the cell. With 10 cells a row has 11 vertices, so y = 2, x = 3
            // gives 25 and the quad 25, 26, 37, 36.
            const std::uint32_t i =
                first + static_cast<std::uint32_t>(y) * row + static_cast<std::uint32_t>(x);
            b.Quad(i, i + 1, i + row + 1, i + row);
        }
}

std::shared_ptr<Mesh> MakeBox() {
    Builder b;
    // For each face: outward normal and the up of a viewer facing it; right = Cross(up, view direction).
    const std::pair<Vec3, Vec3> faces[] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                                           {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                                           {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}};
    // Faces share no vertices, 24 in all, so each keeps its own flat normal and the edges stay
    // sharp.
    for (auto [n, up] : faces) Grid(b, n * 0.5f, Cross(up, -n) * 0.5f, up * 0.5f, 1);
    return b.Build();
}

std::shared_ptr<Mesh> MakePlane() {
    Builder b;
    Grid(b, {}, {5, 0, 0}, {0, 0, 5}, 10);
    return b.Build();
}

std::shared_ptr<Mesh> MakeQuad() {
    Builder b;
    Grid(b, {}, {0.5f, 0, 0}, {0, 0.5f, 0}, 1);
    return b.Build();
}

// A surface of revolution around Y: profile points (radius, height, normal) from bottom to top.
struct ProfilePoint {
    float radius, height;
    Vec2 normal;  // (outward, up)
    // Texture coordinate along the profile; Revolve supplies u around the axis.
    float v;
};

void Revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            // The last vertex of a ring lies on the first but has u = 1 instead of 0; without it
            // the final strip would run the texture backwards.
            const float a = 2.0f * kPi * static_cast<float>(s) / segments;
            const Vec3 out{std::sin(a), 0.0f, std::cos(a)};
            b.Vertex({out.x * p.radius, p.height, out.z * p.radius},
                     Vec3{out.x * p.normal.x, p.normal.y, out.z * p.normal.x}.Normalized(),
                     {static_cast<float>(s) / segments, p.v});
        }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t i =
                first + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            // A strip with both ends on the axis has no area. Where one end touches it, one
            // triangle of each quad collapses to next to nothing.
            if (profile[r].radius > 0.0f || profile[r + 1].radius > 0.0f)
                b.Quad(i, i + 1, i + row + 1, i + row);
        }
}

// Appends rings + 1 points from bottom to top: pole to equator for the lower half, equator to pole
// for the upper. In a lower half with 8 rings, r = 4 is at -45 degrees, so radius 0.5 gives a ring
// of 0.354, 0.354 below centerY.
void Hemisphere(std::vector<ProfilePoint>& profile, float radius, float centerY, bool top, int rings,
                float v0, float v1) {
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / rings;
        const float angle = top ? t * kPi * 0.5f : -kPi * 0.5f + t * kPi * 0.5f;
        profile.push_back({std::cos(angle) * radius,
                           centerY + std::sin(angle) * radius,
                           {std::cos(angle), std::sin(angle)},
                           v0 + (v1 - v0) * t});
    }
}

std::shared_ptr<Mesh> MakeSphere() {
    Builder b;
    std::vector<ProfilePoint> profile;
    Hemisphere(profile, 0.5f, 0.0f, false, 8, 0.0f, 0.5f);
    // Both halves contain the equator, so one copy goes, leaving 9 - 1 + 9 = 17 rings.
    profile.pop_back();
    Hemisphere(profile, 0.5f, 0.0f, true, 8, 0.5f, 1.0f);
    Revolve(b, profile, 24);
    return b.Build();
}

std::shared_ptr<Mesh> MakeCapsule() {
    Builder b;
    std::vector<ProfilePoint> profile;
    Hemisphere(profile, 0.5f, -0.5f, false, 6, 0.0f, 0.25f);
    // Both equators stay, at -0.5 and 0.5: the strip between them is the straight side, with v
    // from 0.25 to 0.75.
    Hemisphere(profile, 0.5f, 0.5f, true, 6, 0.75f, 1.0f);
    Revolve(b, profile, 24);
    return b.Build();
}

std::shared_ptr<Mesh> MakeCylinder() {
    Builder b;
    Revolve(b, {{0.5f, -1.0f, {1, 0}, 0.0f}, {0.5f, 1.0f, {1, 0}, 1.0f}}, 24);
    for (float y : {-1.0f, 1.0f}) {
        // Caps get vertices of their own because their normals point along Y, while the side's
        // point outward.
        const std::uint32_t center = b.Vertex({0, y, 0}, {0, y, 0}, {0.5f, 0.5f});
        const auto first = static_cast<std::uint32_t>(b.vertices.size());
        for (int s = 0; s <= 24; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / 24;
            b.Vertex({std::sin(a) * 0.5f, y, std::cos(a) * 0.5f}, {0, y, 0},
                     {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
        }
        for (std::uint32_t s = 0; s < 24; ++s) b.Triangle(center, first + s, first + s + 1);
    }
    return b.Build();
}

// PrimitiveNames and Primitive both read this table, so a shape added here reaches both. The
// codec's error message spells the names out and has to be changed by hand.
const std::vector<std::pair<std::string, std::function<std::shared_ptr<Mesh>()>>>& Makers() {
    static const std::vector<std::pair<std::string, std::function<std::shared_ptr<Mesh>()>>> makers = {
        {"box", MakeBox},       {"plane", MakePlane},     {"quad", MakeQuad},
        {"sphere", MakeSphere}, {"capsule", MakeCapsule}, {"cylinder", MakeCylinder},
    };
    return makers;
}

}  // namespace

const std::vector<std::string>& Mesh::PrimitiveNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, make] : Makers()) n.push_back(name);
        return n;
    }();
    return names;
}

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> made;
    // Held while the shape is made too, so that two threads asking at once get the same mesh.
    std::lock_guard lock(mutex);
    if (auto it = made.find(name); it != made.end()) return it->second;
    for (const auto& [n, make] : Makers()) {
        if (n != name) continue;
        std::shared_ptr<Mesh> mesh = make();
        // Set only after the maker returns, because SetGeometry asserts that the name is still
        // empty.
        mesh->primitive_ = n;
        made.emplace(n, mesh);
        return mesh;
    }
    return nullptr;
}

namespace {

// "x.glb#2" names mesh 2 of x.glb: the file and the index; -1 when the path names a whole file.
std::pair<std::filesystem::path, int> SplitMeshIndex(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::size_t hash = name.rfind('#');
    // 0 without a '#', which ends the test below before hash + 1 is used. "x.glb#2" has 7
    // characters and its '#' at 5, so 1 digit.
    const std::size_t digits = hash == std::string::npos ? 0 : name.size() - hash - 1;
    // Five digits at most keep std::stoi within int. A '#' followed by anything else counts as
    // part of a file name.
    if (digits == 0 || digits > 5 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(hash + 1), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return {file, -1};
    return {file.parent_path() / name.substr(0, hash), std::stoi(name.substr(hash + 1))};
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Decode(const std::filesystem::path& file, std::string& error) {
    GltfMesh data;
    const auto [model, index] = SplitMeshIndex(file);
    if (index >= 0 ? !LoadGltfMesh(model, index, data, error) : !LoadGltf(file, data, error)) return nullptr;
    auto mesh = std::make_shared<Mesh>(std::move(data.vertices), std::move(data.indices),
                                       std::move(data.subMeshes), std::move(data.skin));
    mesh->SetFileMaterials(std::move(data.materials));
    return mesh;
}

bool Codec<std::shared_ptr<Mesh>>::Parse(const Json& j, Apply<std::shared_ptr<Mesh>>& out,
                                         const ParseContext& ctx, std::string& error) {
    std::shared_ptr<Mesh> mesh;
    if (!j.is_null()) {
        if (!j.is_string()) {
            error = "expected a primitive name or a glTF path";
            return false;
        }
        const std::string name = j.get<std::string>();
        mesh = Mesh::Primitive(name);
        // A name without '/' or '.' is taken for a misspelt primitive and gets the message that
        // lists them, without trying a file.
        if (!mesh && name.find('/') == std::string::npos && name.find('.') == std::string::npos) {
            error = "'" + name +
                    "' is neither a primitive (box, plane, quad, sphere, capsule, cylinder) nor a file";
            return false;
        }
        if (!mesh) mesh = AssetCache::Load<Mesh>(ctx.contentRoot, name, error);
        if (!mesh) return false;
    }
    // The mesh is loaded by now, so applying cannot fail, and every target it is applied to shares
    // the one mesh.
    out = [mesh](std::shared_ptr<Mesh>& target, const LinkResolver&, std::string&) {
        target = mesh;
        return true;
    };
    return true;
}

// Mirrors Parse: null for no mesh, and a primitive's name, which Parse looks up first.
Json Codec<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v) {
    if (!v) return Json();
    return v->PrimitiveName().empty() ? Json(v->Path()) : Json(v->PrimitiveName());
}

}  // namespace nc
