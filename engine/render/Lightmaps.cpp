// Lightmap coordinates, the bake record, the bake's input hash and applying a bake at load.
#include "engine/render/Lightmaps.h"

#include "engine/core/Schema.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <tuple>

namespace nc {

namespace {

// Bumped when the bake's meaning of its inputs changes, so every committed bake reads as stale.
constexpr int kBakeFormat = 1;

// A chart is projected flat onto the plane of `tangent` and `bitangent`. MakeCharts fills the
// triangle numbers and the two axes, UnwrapForLightmap then measures `min` and `max` in that plane
// (scaled mesh units) and derives the size in texels, and PackCharts places it last.
struct Chart {
    std::vector<std::size_t> triangles;
    Vec3 tangent, bitangent;
    Vec2 min, max;
    int width = 0, height = 0;  // texels, gutter included
    int x = 0, y = 0;           // in the mesh's rectangle
};

// The cross product's length is twice the triangle's area. A triangle with next to no area has no
// usable direction, so it gets straight up instead of a division by nearly zero, and it is then
// grouped like any face that points up.
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = Cross(b - a, c - a);
    const float length = n.Length();
    return length > 1e-12f ? n * (1.0f / length) : Vec3{0.0f, 1.0f, 0.0f};
}

// Charts of triangles that share a vertex and face within a few degrees of the chart's first one.
std::vector<Chart> MakeCharts(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices) {
    // Indices left over after the last full triple are not counted as a triangle.
    const std::size_t triangleCount = indices.size() / 3;
    std::vector<Vec3> normals(triangleCount);
    // Neighbours are found by vertex index, not by position. Two triangles that touch in space but
    // use separate vertices, as at a hard edge, do not connect through that edge.
    std::multimap<std::uint32_t, std::size_t> byVertex;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        normals[t] = FaceNormal(positions[indices[3 * t]], positions[indices[3 * t + 1]],
                                positions[indices[3 * t + 2]]);
        for (int k = 0; k < 3; ++k) byVertex.emplace(indices[3 * t + k], t);
    }
    std::vector<int> chartOf(triangleCount, -1);
    std::vector<Chart> charts;
    // Seeds are taken in index order, so the numbering of the charts follows from the mesh alone.
    // The bake and the game must both arrive at the same layout.
    for (std::size_t seed = 0; seed < triangleCount; ++seed) {
        if (chartOf[seed] >= 0) continue;
        const int id = static_cast<int>(charts.size());
        Chart chart;
        std::vector<std::size_t> open{seed};
        chartOf[seed] = id;
        while (!open.empty()) {
            const std::size_t t = open.back();
            open.pop_back();
            chart.triangles.push_back(t);
            for (int k = 0; k < 3; ++k) {
                const auto [first, last] = byVertex.equal_range(indices[3 * t + k]);
                // Each candidate is compared with the seed's normal, not with its neighbour's, so
                // a curved surface cannot creep into one chart. The limit 0.96 is about 16
                // degrees: on a cylinder with faces 15 degrees apart, the face next to the seed
                // joins (0.966) and the one after it, at 30 degrees (0.866), does not.
                for (auto it = first; it != last; ++it)
                    if (chartOf[it->second] < 0 && Dot(normals[it->second], normals[seed]) > 0.96f) {
                        // Marked when it is pushed, not when it is popped, so a triangle reached
                        // through several vertices enters the chart once.
                        chartOf[it->second] = id;
                        open.push_back(it->second);
                    }
            }
        }
        // The flood fill leaves the triangles in stack order. Sorting puts them back in mesh
        // order, which later decides the order of the new vertices.
        std::sort(chart.triangles.begin(), chart.triangles.end());
        const Vec3 n = normals[seed];
        // The helper must not be nearly parallel to the normal, or the cross product would shrink
        // towards zero and give no stable tangent. Floors and ceilings therefore use the X axis.
        const Vec3 helper = std::fabs(n.y) < 0.99f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
        chart.tangent = Cross(helper, n).Normalized();
        // The normal and the tangent are unit length and perpendicular, so this is unit length as
        // well and projected distances keep their scale.
        chart.bitangent = Cross(n, chart.tangent);
        charts.push_back(std::move(chart));
    }
    return charts;
}

// Shelves, tallest charts first, in a strip about as wide as the square of their area.
void PackCharts(std::vector<Chart>& charts, int& width, int& height) {
    // Only this list of numbers is sorted. The charts stay where they are, because
    // UnwrapForLightmap goes on to number its vertices by chart position.
    std::vector<std::size_t> order(charts.size());
    std::iota(order.begin(), order.end(), 0);
    // The operands are swapped to sort from large to small, by height and then by width. The
    // stable sort keeps charts of equal size in their original order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(charts[b].height, charts[b].width) < std::tie(charts[a].height, charts[a].width);
    });
    long long area = 0;
    int widest = 0;
    for (const Chart& c : charts) {
        area += static_cast<long long>(c.width) * c.height;
        widest = std::max(widest, c.width);
    }
    // The strip is at least as wide as the widest chart, so any chart fits on an empty shelf. For
    // charts of 10x8, 6x8 and 6x4 the area is 152 and the strip 13: the first sits at (0,0), the
    // second opens a shelf at (0,8), the third follows at (6,8), and the result is 12x16.
    const int strip = std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))));
    int x = 0, y = 0, shelf = 0;
    width = 0;
    for (std::size_t i : order) {
        Chart& c = charts[i];
        if (x + c.width > strip) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        c.x = x;
        c.y = y;
        x += c.width;
        // This is the width really used, which can be less than the strip.
        width = std::max(width, x);
        shelf = std::max(shelf, c.height);
    }
    // The last shelf is still open when the loop ends, so its height is added here. Without charts
    // both sizes come out as 0.
    height = y + shelf;
}

// FNV-1a over the bake's inputs, with numbers rounded so that the last bits of a float, which may
// differ between builds, never matter.
class InputHash {
public:
    void Add(std::string_view text) {
        for (char c : text) Byte(static_cast<std::uint8_t>(c));
        // The closing zero keeps neighbouring strings apart; without it "ab" then "c" would hash
        // like "a" then "bc".
        Byte(0);
    }
    // Rounds to steps of 1/10000, so 0.3 and 0.30001 both count as 3000.
    void Add(float value) { Add(static_cast<long long>(std::llround(static_cast<double>(value) * 1e4))); }
    void Add(long long value) {
        // The bytes go in from the lowest up by shifting, so the result does not depend on the
        // machine's byte order.
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<std::uint8_t>(static_cast<unsigned long long>(value) >> (8 * i)));
    }
    void Add(const Vec3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Vec4& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
        Add(v.w);
    }
    std::string Hex() const {
        // Sixteen hex digits, padded with zeros, and the terminator.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    void Byte(std::uint8_t b) {
        hash_ ^= b;
        hash_ *= 1099511628211ull;
    }
    std::uint64_t hash_ = 14695981039346656037ull;
};

const RenderSettings* SettingsOf(Scene& scene) {
    for (RenderSettings* s : scene.ComponentsOf<RenderSettings>())
        if (s->IsActiveAndEnabled()) return s;
    return nullptr;
}

// A missing material adds a word of its own, so removing a material changes the hash. The colours
// count only where the material has such a property, and the texture counts by its path, not by
// its pixels.
void AddMaterial(InputHash& hash, const Material* material) {
    if (!material) return hash.Add("none");
    hash.Add(material->Shader().name);
    for (const char* colour : {"_Color", "_EmissionColor"})
        if (material->HasProperty(colour)) hash.Add(material->GetVector(colour));
    if (material->HasProperty("_MainTex"))
        if (std::shared_ptr<Texture> texture = material->GetTexture("_MainTex")) hash.Add(texture->Path());
}

}  // namespace

LightmapUnwrap UnwrapForLightmap(const Mesh& mesh, Vec3 scale, float texelsPerMetre) {
    std::vector<Vec3> positions;
    // Scaling comes first so that the texel density holds for the size drawn in the scene.
    // Position and rotation are left out because they do not change lengths.
    for (const MeshVertex& v : mesh.Vertices())
        positions.push_back({v.position.x * scale.x, v.position.y * scale.y, v.position.z * scale.z});
    const std::vector<std::uint32_t>& indices = mesh.Indices();
    std::vector<Chart> charts = MakeCharts(positions, indices);
    for (Chart& c : charts) {
        // Starts as an inside-out box, so the first point sets both corners.
        c.min = {1e30f, 1e30f};
        c.max = {-1e30f, -1e30f};
        for (std::size_t t : c.triangles)
            for (int k = 0; k < 3; ++k) {
                const Vec3& p = positions[indices[3 * t + k]];
                const Vec2 q{Dot(p, c.tangent), Dot(p, c.bitangent)};
                c.min = {std::min(c.min.x, q.x), std::min(c.min.y, q.y)};
                c.max = {std::max(c.max.x, q.x), std::max(c.max.y, q.y)};
            }
        // Rounded up and widened by the gutter on both sides: 1.25 m at 10 texels per metre is
        // 12.5, so 13 + 4 = 17 texels.
        c.width = static_cast<int>(std::ceil((c.max.x - c.min.x) * texelsPerMetre)) + 2 * kLightmapGutter;
        c.height = static_cast<int>(std::ceil((c.max.y - c.min.y) * texelsPerMetre)) + 2 * kLightmapGutter;
    }
    LightmapUnwrap out;
    // Needs the final size of each chart, so it runs after the loop above and before any
    // coordinate is written.
    PackCharts(charts, out.width, out.height);

    // A vertex shared by two charts is split: it sits at a different place in each.
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> remapped(indices.size());
    // Maps a chart and an original vertex to the new vertex made for that pair.
    std::map<std::pair<std::size_t, std::uint32_t>, std::uint32_t> made;
    // A mesh without triangles packs to 0x0; the floor of 1 keeps the divisor from being zero.
    const float w = static_cast<float>(std::max(out.width, 1)),
                h = static_cast<float>(std::max(out.height, 1));
    for (std::size_t ci = 0; ci < charts.size(); ++ci) {
        const Chart& c = charts[ci];
        for (std::size_t t : c.triangles)
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t original = indices[3 * t + k];
                // The emplace inserts only when the pair is new. The value offered is the current
                // vertex count, which is the index the push_back below will give the new vertex.
                auto [it, fresh] =
                    made.emplace(std::pair{ci, original}, static_cast<std::uint32_t>(vertices.size()));
                if (fresh) {
                    // The copy keeps the unscaled position, since the renderer's transform still
                    // applies the scale; the scaled one serves only for the coordinates.
                    MeshVertex v = mesh.Vertices()[original];
                    const Vec3& p = positions[original];
                    const float u = Dot(p, c.tangent) - c.min.x, s = Dot(p, c.bitangent) - c.min.y;
                    // Chart corner plus gutter plus distance in texels, divided by the rectangle's
                    // size. With the chart at x = 17, a point 0.5 m in, 10 texels per metre and a
                    // width of 40, u is (17 + 2 + 5) / 40 = 0.6.
                    v.uv2 = {(static_cast<float>(c.x + kLightmapGutter) + u * texelsPerMetre) / w,
                             (static_cast<float>(c.y + kLightmapGutter) + s * texelsPerMetre) / h};
                    vertices.push_back(v);
                }
                // Each corner keeps its slot in the index list, so the submeshes passed on
                // unchanged below still cover the same triangles.
                remapped[3 * t + k] = it->second;
            }
    }
    out.mesh = std::make_shared<Mesh>(std::move(vertices), std::move(remapped), mesh.SubMeshes());
    out.mesh->SetFileMaterials(mesh.FileMaterials());
    return out;
}

bool LightmapRecord::Read(const std::filesystem::path& file, const std::string& name, std::string& error) {
    JsonDocument doc;
    if (!doc.ReadFile(file, name, error)) return false;
    SchemaReader reader(doc);
    // Read into a local record and moved over at the end, so a failed read leaves this one as it
    // was.
    LightmapRecord record;
    if (!reader.ReadRoot(record)) {
        error = reader.Error();
        return false;
    }
    *this = std::move(record);
    return true;
}

// An index must name an existing atlas, so the unset value -1 is refused, and so is any entry when
// the atlas list is empty.
bool LightmapRecord::Validate(SchemaReader& reader, const JsonPath& at) const {
    for (std::size_t i = 0; i < renderers.size(); ++i)
        if (renderers[i].index < 0 || renderers[i].index >= static_cast<int>(atlases.size()))
            return reader.Fail(at / "renderers" / i / "index",
                               "no atlas has index " + std::to_string(renderers[i].index),
                               "the index of one of the " + std::to_string(atlases.size()) + " atlases");
    return true;
}

std::string LightmapRecord::Write() const {
    // One renderer a line keeps the file small and its changes readable.
    Json head = {{"inputHash", inputHash}, {"texelsPerMetre", texelsPerMetre}, {"atlases", atlases}};
    std::string text = "{\n";
    // The comma is unconditional because the renderers follow each of these fields.
    for (const auto& [key, value] : head.items()) text += " \"" + key + "\": " + value.dump() + ",\n";
    text += " \"renderers\": [\n";
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const Entry& e = renderers[i];
        const Json line = {
            {"path", e.path},
            {"index", e.index},
            {"scaleOffset", {e.scaleOffset.x, e.scaleOffset.y, e.scaleOffset.z, e.scaleOffset.w}}};
        // JSON allows no comma after the last element.
        text += "  " + line.dump() + (i + 1 < renderers.size() ? ",\n" : "\n");
    }
    return text + " ]\n}\n";
}

// The mesh test matters to the callers: both the hash and ApplyLightmaps dereference `mesh`
// without looking again.
std::vector<MeshRenderer*> LightmapStaticRenderers(Scene& scene) {
    std::vector<MeshRenderer*> out;
    for (MeshRenderer* r : scene.ComponentsOf<MeshRenderer>())
        if (r->lightmapStatic && r->mesh && r->IsActiveAndEnabled()) out.push_back(r);
    return out;
}

// Mixed lights are included, as their scene intensity is in the lightmaps too.
std::vector<Light*> LightmapBakedLights(Scene& scene) {
    std::vector<Light*> out;
    for (Light* l : scene.ComponentsOf<Light>())
        if (l->bake != LightBake::Realtime && l->IsActiveAndEnabled()) out.push_back(l);
    return out;
}

// A density set below 0.5 counts as 0.5, so 0 is left to mean that there is no bake.
float LightmapTexelsPerMetre(Scene& scene) {
    const RenderSettings* s = SettingsOf(scene);
    return s && !s->lightmaps.empty() ? std::max(s->lightmapTexelsPerMetre, 0.5f) : 0.0f;
}

std::string LightmapInputHash(Scene& scene) {
    InputHash hash;
    hash.Add(static_cast<long long>(kBakeFormat));
    hash.Add(LightmapTexelsPerMetre(scene));
    const RenderSettings* settings = SettingsOf(scene);
    // Without active settings a default colour is hashed. The ambient alpha is replaced by 1, so
    // editing it does not make a bake stale.
    const Color ambient = settings ? settings->ambientLight : Color{};
    hash.Add(Vec4{ambient.r, ambient.g, ambient.b, 1.0f});
    for (MeshRenderer* r : LightmapStaticRenderers(scene)) {
        hash.Add(r->Owner().Path());
        // The vertices below are hashed in the mesh's own space. The world matrix brings in where
        // the renderer stands and how it is turned and scaled.
        const Mat4& m = r->GetTransform().LocalToWorld();
        for (int row = 0; row < 4; ++row) hash.Add(Vec4{m(row, 0), m(row, 1), m(row, 2), m(row, 3)});
        for (const MeshVertex& v : r->mesh->Vertices()) {
            hash.Add(v.position);
            hash.Add(v.normal);
        }
        hash.Add(static_cast<long long>(r->mesh->Indices().size()));
        for (std::uint32_t i : r->mesh->Indices()) hash.Add(static_cast<long long>(i));
        for (const auto& material : r->SharedMaterials()) AddMaterial(hash, material.get());
    }
    for (Light* l : LightmapBakedLights(scene)) {
        hash.Add(l->Owner().Path());
        hash.Add(static_cast<long long>(l->lightType));
        hash.Add(Vec4{l->color.r, l->color.g, l->color.b, l->intensity});
        hash.Add(Vec4{l->range, l->spotAngle, l->innerSpotAngle, 0.0f});
        hash.Add(l->GetTransform().Position());
        // Only the direction counts, so rolling a light about its own axis leaves the hash alone.
        hash.Add(l->GetTransform().Forward());
    }
    return hash.Hex();
}

// Everything that can fail (record, hash, atlases) is done before the first change to the scene,
// so a false return leaves the renderers and lights untouched.
bool ApplyLightmaps(Scene& scene, const std::filesystem::path& contentRoot) {
    RenderSettings* settings = nullptr;
    for (RenderSettings* s : scene.ComponentsOf<RenderSettings>())
        if (s->IsActiveAndEnabled() && !s->lightmaps.empty()) settings = s;
    // Having no bake is a normal state, so nothing is logged.
    if (!settings) return false;
    const std::string name = settings->lightmaps;
    LightmapRecord record;
    std::string error;
    if (!record.Read(contentRoot / name, name, error)) {
        Log::Error("scene " + scene.Name() + ": lightmaps: " + error + "; lit at run time");
        return false;
    }
    // The hash must be compared before the meshes are swapped below: it covers vertices and
    // indices, and unwrapping may split and reorder them.
    if (record.inputHash != LightmapInputHash(scene)) {
        Log::Warning("scene " + scene.Name() + ": lightmaps " + name +
                     " were baked from another version of the scene; lit at run time until "
                     "tools/bake-lightmaps bakes it again");
        return false;
    }
    // Kept in the record's order, because a renderer's `index` is a position in this list.
    std::vector<std::shared_ptr<Texture2D>> textures;
    for (const std::string& atlas : record.atlases) {
        Image image;
        if (!DecodeImageFile(contentRoot / atlas, image, error)) {
            Log::Error("scene " + scene.Name() + ": lightmaps " + name + ": " + error + "; lit at run time");
            return false;
        }
        auto texture = std::make_shared<Texture2D>(std::move(image), true, false);
        // Without repeat, filtering at the border of the atlas does not pick up texels from the
        // opposite side.
        texture->SetRepeat(false);
        textures.push_back(std::move(texture));
    }
    // The pointers lead into `record`, which must stay unchanged while they are used. If a path
    // occurs twice, the later entry wins.
    std::map<std::string, const LightmapRecord::Entry*> entries;
    for (const LightmapRecord::Entry& e : record.renderers) entries[e.path] = &e;
    // Pieces of one mesh and one size share one unwrapped mesh, so they still draw as one batch.
    std::map<std::tuple<const Mesh*, long, long, long>, std::shared_ptr<Mesh>> unwrapped;
    for (MeshRenderer* r : LightmapStaticRenderers(scene)) {
        const auto found = entries.find(r->Owner().Path());
        // A renderer without an entry keeps its mesh and its lightmap fields.
        if (found == entries.end()) continue;
        const Vec3 scale = r->GetTransform().LossyScale();
        // The scale is rounded to 1/10000, so 1 and 1.00001 share a mesh instead of splitting the
        // batch over float noise.
        const auto key = std::tuple{r->mesh.get(), std::lround(scale.x * 1e4f), std::lround(scale.y * 1e4f),
                                    std::lround(scale.z * 1e4f)};
        // A new key yields a null pointer, and through the reference the mesh made below is stored
        // in the map for the next renderer.
        std::shared_ptr<Mesh>& mesh = unwrapped[key];
        // Uses the density stored in the record, the one the atlas rectangles were laid out with.
        if (!mesh) mesh = UnwrapForLightmap(*r->mesh, scale, record.texelsPerMetre).mesh;
        r->mesh = mesh;
        r->lightmapIndex = found->second->index;
        r->lightmapScaleOffset = found->second->scaleOffset;
    }
    // The matching hash shows that the intensities, up to rounding, are the baked ones, so the
    // present value can be recorded as such.
    for (Light* l : LightmapBakedLights(scene)) l->SetBakedIntensity(l->intensity);
    settings->lightmapTextures = std::move(textures);
    return true;
}

}  // namespace nc
