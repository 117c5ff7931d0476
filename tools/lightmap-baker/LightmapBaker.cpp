// The bake: charts into atlases, texels into world samples, then direct light, bounce and occlusion.
#include "tools/lightmap-baker/LightmapBaker.h"

#include "engine/core/Context.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "tools/lightmap-baker/EmbreeTracer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <thread>
#include <tuple>

namespace nc {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRayOffset = 0.002f;  // metres off the surface, so a ray does not hit where it starts

// One static renderer: its unwrapped mesh, where it sits in the world and in which atlas.
struct Piece {
    MeshRenderer* renderer = nullptr;
    LightmapUnwrap unwrap;
    Mat4 model;
    Mat4 inverse;
    std::vector<Vec3> albedo;  // per sub-mesh
    // The block's first texel in the atlas, with y counted from the bottom as uv2 is. PackAtlases
    // sets all three.
    int atlas = 0, x = 0, y = 0;
};

// Gather adds a triangle here in the same step as its three corners for the tracer, so a Hit's
// triangle number is an index into this list.
struct Triangle {
    int piece = 0;
    std::uint32_t corner[3] = {};  // vertices of the piece's unwrapped mesh
    Vec3 albedo;
};

// One texel to be lit, with its world position and unit normal. Its index in samples_ also names
// its entry in the per-sample light arrays and seeds its ray patterns.
struct Sample {
    int atlas = 0;
    int x = 0, y = 0;
    Vec3 position, normal;
};

struct Atlas {
    // The width is the full atlas size from the start; the height grows with the shelves while
    // packing.
    int width = 0, height = 0;
    std::vector<int> sampleAt;  // sample index per texel, -1 outside every chart
};

Vec3 Mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// Expects the matrix already inverted; swapping row and column in the reads does the transposing.
// With x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised, so it
// leans away from the stretched axis.
Vec3 TransformNormal(const Mat4& inverse, Vec3 n) {
    // By the inverse transpose, so that scaled boxes keep their normals square to their faces.
    return Vec3{inverse(0, 0) * n.x + inverse(1, 0) * n.y + inverse(2, 0) * n.z,
                inverse(0, 1) * n.x + inverse(1, 1) * n.y + inverse(2, 1) * n.z,
                inverse(0, 2) * n.x + inverse(1, 2) * n.y + inverse(2, 2) * n.z}
        .Normalized();
}

// Averages and light sums are only right on linear values: a byte of 128 is about 0.22 here, not
// 0.5.
float DecodeSrgb(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Input above 1 saturates at 255 and negative input becomes 0. A linear 0.5 is stored as 188.
std::uint8_t EncodeSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    const float e = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(e * 255.0f));
}

// The colour a surface reflects: its material's colour times its picture's average, in linear light.
Vec3 Albedo(const Material* material, const std::filesystem::path& contentRoot,
            std::map<std::string, Vec3>& pictures) {
    // Also the answer for a sub-mesh without a material, for which Gather passes null.
    if (!material || !material->HasProperty("_Color")) return {0.5f, 0.5f, 0.5f};
    const Vec4 c = material->GetVector("_Color");
    Vec3 picture{1.0f, 1.0f, 1.0f};
    const std::shared_ptr<Texture> texture =
        material->HasProperty("_MainTex") ? material->GetTexture("_MainTex") : nullptr;
    if (texture && !texture->Path().empty()) {
        // The entry goes in as white before decoding, so a picture that cannot be read, or has
        // fewer than three channels, counts as white and is not tried again for the next material.
        auto [it, fresh] = pictures.emplace(texture->Path(), picture);
        Image image;
        std::string ignored;
        if (fresh && DecodeImageFile(contentRoot / texture->Path(), image, ignored) && image.channels >= 3) {
            double sum[3] = {};
            // Steps by whole pixels, so a fourth channel is left out. Decoding comes before
            // averaging: half black and half white gives 0.5, where averaging the bytes first
            // would give about 0.21.
            for (std::size_t i = 0; i < image.pixels.size(); i += static_cast<std::size_t>(image.channels))
                for (int k = 0; k < 3; ++k)
                    sum[k] += DecodeSrgb(static_cast<float>(image.pixels[i + k]) / 255.0f);
            const double n = static_cast<double>(image.width) * image.height;
            it->second = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                          static_cast<float>(sum[2] / n)};
        }
        picture = it->second;
    }
    // The material's colour is used as it stands; only the picture goes through DecodeSrgb.
    return {c.x * picture.x, c.y * picture.y, c.z * picture.z};
}

// Sample patterns: a fixed point set, shifted per texel by a hash of its index (never by thread or
// time), so that neighbouring texels do not share one banding pattern.
float RadicalInverse(std::uint32_t bits) {
    // The five swaps reverse the order of all 32 bits, and the factor at the end is 2 to the power
    // of -32. Indices 1, 2 and 3 give 0.5, 0.25 and 0.75, so each new point falls into a gap left
    // by the earlier ones.
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return static_cast<float>(bits) * 2.3283064365386963e-10f;
}

// Mixes the bits so that neighbouring seeds give unrelated values. Only the top 24 bits are kept:
// a float holds those exactly, so the result stays below 1 and cannot round up to it.
float HashUnit(std::uint32_t x) {
    x ^= x >> 16u;
    x *= 0x7feb352du;
    x ^= x >> 15u;
    x *= 0x846ca68bu;
    x ^= x >> 16u;
    return static_cast<float>(x >> 8u) * (1.0f / 16777216.0f);
}

// The doubled seed and its successor give each axis its own shift. Taking off the floor wraps the
// moved point back into the unit square, which keeps the spacing: point 3 of 4 lies at 0.875, and
// a shift of 0.3 takes it to 0.175.
Vec2 PatternPoint(int i, int count, std::uint32_t seed) {
    const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(count) + HashUnit(seed * 2u);
    const float v = RadicalInverse(static_cast<std::uint32_t>(i)) + HashUnit(seed * 2u + 1u);
    return {u - std::floor(u), v - std::floor(v)};
}

// Expects a unit n and gives two unit vectors square to it and to each other. The helper changes
// when n lies near the x axis, since the cross product of nearly parallel vectors is too short to
// normalise.
void Basis(Vec3 n, Vec3& t, Vec3& b) {
    const Vec3 helper = std::fabs(n.x) < 0.9f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
    t = Cross(helper, n).Normalized();
    b = Cross(n, t);
}

// Calls fn once for each index below count and returns when all calls are done. Which thread gets
// which index varies, so fn may write only to the place its index owns, and its result must depend
// on nothing but that index.
template <class Fn>
void ParallelFor(std::size_t count, int threads, Fn fn) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter hands out each block of 256 once; a count of 600 gives 0 to 255, 256
        // to 511 and 512 to 599.
        for (std::size_t i = next.fetch_add(256); i < count; i = next.fetch_add(256))
            for (std::size_t k = i; k < std::min(count, i + 256); ++k) fn(k);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too. With threads at 1 or below, no other
    // thread is made.
    for (int t = 1; t < std::max(threads, 1); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// Texels outside every chart take the average of their filled neighbours, a ring a pass, so that
// filtering at a chart's edge reads its own colour.
void Dilate(const Atlas& atlas, std::vector<Vec3>& texels, std::vector<bool>& filled) {
    for (int pass = 0; pass <= kLightmapGutter; ++pass) {
        // Each pass reads the state the last one left. Reading texels filled in the same pass
        // would smear colour along the scan direction instead of growing one even ring.
        const std::vector<Vec3> from = texels;
        const std::vector<bool> was = filled;
        for (int y = 0; y < atlas.height; ++y)
            for (int x = 0; x < atlas.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * atlas.width + x;
                // Texels that hold a value are left alone, so the charts themselves do not change.
                if (was[at]) continue;
                Vec3 sum;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= atlas.width || ny >= atlas.height) continue;
                        const std::size_t near = static_cast<std::size_t>(ny) * atlas.width + nx;
                        if (!was[near]) continue;
                        sum = sum + from[near];
                        ++n;
                    }
                // No filled neighbour yet: a later pass may reach this texel, and one further out
                // than the last ring stays as it was.
                if (n == 0) continue;
                texels[at] = sum * (1.0f / static_cast<float>(n));
                filled[at] = true;
            }
    }
}

// Run takes the steps in order: Gather lists pieces and triangles and builds the tracer,
// PackAtlases places the pieces, Rasterise makes the samples, and two parallel passes light them.
// The lists refer to each other by index and are only read once threads run. Gather and Rasterise
// append without clearing, so one Baker serves one Run. It holds plain pointers into the scene,
// which must stay unchanged meanwhile.
class Baker {
public:
    Baker(Scene& scene, const BakeSettings& settings) : scene_(scene), settings_(settings) {}
    bool Run(const std::string& recordPath, BakeResult& out, std::string& error);

private:
    bool Gather(std::string& error);
    bool PackAtlases(std::string& error);
    void Rasterise();
    Vec3 Direct(const Sample& s, std::uint32_t seed) const;
    Vec3 Indirect(const Sample& s, std::uint32_t seed, const std::vector<std::vector<Vec3>>& direct) const;
    std::vector<std::vector<Vec3>> ToAtlases(const std::vector<Vec3>& perSample) const;

    Scene& scene_;
    BakeSettings settings_;
    float density_ = 0.0f;
    Vec3 ambient_;
    std::vector<Piece> pieces_;
    std::vector<Light*> lights_;
    std::vector<Triangle> triangles_;
    std::vector<Atlas> atlases_;
    std::vector<Sample> samples_;
    EmbreeTracer tracer_;
};

bool Baker::Gather(std::string& error) {
    density_ = LightmapTexelsPerMetre(scene_);
    if (density_ <= 0.0f) {
        error = "its RenderSettings names no lightmaps";
        return false;
    }
    // With several active RenderSettings the last one's ambient light counts.
    for (RenderSettings* s : scene_.ComponentsOf<RenderSettings>())
        if (s->IsActiveAndEnabled()) ambient_ = {s->ambientLight.r, s->ambientLight.g, s->ambientLight.b};
    lights_ = LightmapBakedLights(scene_);
    std::set<std::string> paths;
    std::map<std::string, Vec3> pictures;
    std::vector<Vec3> corners;
    for (MeshRenderer* r : LightmapStaticRenderers(scene_)) {
        if (!paths.insert(r->Owner().Path()).second) {
            error =
                "two static renderers are at '" + r->Owner().Path() + "'; the bake tells them apart by path";
            return false;
        }
        Piece piece;
        piece.renderer = r;
        // Asked for per renderer, not per mesh, because the world scale is an input: the same mesh
        // at twice the size needs more texels.
        piece.unwrap = UnwrapForLightmap(*r->mesh, r->GetTransform().LossyScale(), density_);
        piece.model = r->GetTransform().LocalToWorld();
        piece.inverse = piece.model.Inverse();
        const auto& materials = r->SharedMaterials();
        const Mesh& mesh = *piece.unwrap.mesh;
        for (std::size_t s = 0; s < mesh.SubMeshes().size(); ++s) {
            // Sub-meshes beyond the last material reuse that one: three sub-meshes with two
            // materials take 0, 1 and 1.
            const Material* m =
                materials.empty() ? nullptr : materials[std::min(s, materials.size() - 1)].get();
            piece.albedo.push_back(Albedo(m, scene_.Context().contentRoot, pictures));
            const SubMesh& sub = mesh.SubMeshes()[s];
            // The bound drops an incomplete triple at the end of a sub-mesh.
            for (std::uint32_t i = sub.firstIndex; i + 2 < sub.firstIndex + sub.indexCount; i += 3) {
                Triangle t;
                // The index this piece will have once it is added after the loop, so nothing else
                // may be added to pieces_ before then.
                t.piece = static_cast<int>(pieces_.size());
                t.albedo = piece.albedo.back();
                for (int k = 0; k < 3; ++k) {
                    t.corner[k] = mesh.Indices()[i + k];
                    // The tracer knows no transforms, so corners go in as world positions, three
                    // for each entry of triangles_ and in the same order.
                    corners.push_back(piece.model.MultiplyPoint(mesh.Vertices()[t.corner[k]].position));
                }
                triangles_.push_back(t);
            }
        }
        pieces_.push_back(std::move(piece));
    }
    if (pieces_.empty()) {
        error = "no static renderers to bake";
        return false;
    }
    // Last, because the tracer takes one fixed set of triangles. It copies the corners into its
    // own buffers, so the local list may go.
    return tracer_.Build(corners, error);
}

// Fills each atlas in shelves from the left, tallest pieces first, so that the pieces on a shelf
// are of similar height and little is wasted above them. An atlas that has been left is not gone
// back to.
bool Baker::PackAtlases(std::string& error) {
    std::vector<std::size_t> order(pieces_.size());
    std::iota(order.begin(), order.end(), 0);
    // The swapped a and b sort in falling order, by height and then width. Being stable, the sort
    // keeps equal sizes in the order they were gathered, which keeps the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(pieces_[b].unwrap.height, pieces_[b].unwrap.width) <
               std::tie(pieces_[a].unwrap.height, pieces_[a].unwrap.width);
    });
    const int size = settings_.atlasSize;
    int x = 0, y = 0, shelf = 0;
    atlases_.assign(1, Atlas{size, 0, {}});
    for (std::size_t i : order) {
        Piece& p = pieces_[i];
        // Must come before placing: neither a new shelf nor a new atlas would make room for such a
        // piece.
        if (p.unwrap.width > size || p.unwrap.height > size) {
            // Built by appending: gcc 12 warns falsely (-Wrestrict) on a literal + string here.
            error = p.renderer->Owner().Path();
            error += " needs " + std::to_string(p.unwrap.width) + "x" + std::to_string(p.unwrap.height);
            error += " texels, more than an atlas; lower lightmapTexelsPerMetre";
            return false;
        }
        // The row is full, so a new shelf starts above the tallest piece of this one. In an atlas
        // of 1024, a piece 200 wide at x = 900 would end at 1100 and moves to x = 0.
        if (x + p.unwrap.width > size) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + p.unwrap.height > size) {
            atlases_.push_back(Atlas{size, 0, {}});
            x = y = shelf = 0;
        }
        p.atlas = static_cast<int>(atlases_.size()) - 1;
        p.x = x;
        p.y = y;
        x += p.unwrap.width;
        shelf = std::max(shelf, p.unwrap.height);
        // Rounds the used height up to a multiple of four: shelves reaching 30 give 32.
        atlases_.back().height = std::max(atlases_.back().height, (y + shelf + 3) / 4 * 4);
    }
    // Waits until all pieces are placed, since the last shelf still changes an atlas's height and
    // with it the number of texels.
    for (Atlas& a : atlases_) a.sampleAt.assign(static_cast<std::size_t>(a.width) * a.height, -1);
    return true;
}

// A sample at every texel whose centre lies on a triangle, the first triangle that claims it.
void Baker::Rasterise() {
    for (const Triangle& t : triangles_) {
        const Piece& p = pieces_[static_cast<std::size_t>(t.piece)];
        Atlas& atlas = atlases_[static_cast<std::size_t>(p.atlas)];
        const auto& vertices = p.unwrap.mesh->Vertices();
        Vec2 q[3];
        for (int k = 0; k < 3; ++k) {
            const Vec2 uv = vertices[t.corner[k]].uv2;
            // Takes uv2 from the piece's own 0 to 1 to atlas texels: with the block at x = 100 and
            // 50 wide, 0.5 lands at 125. Indirect and the record use the same mapping, so the
            // three must change together.
            q[k] = {static_cast<float>(p.x) + uv.x * static_cast<float>(p.unwrap.width),
                    static_cast<float>(p.y) + uv.y * static_cast<float>(p.unwrap.height)};
        }
        // Twice the signed area. The sign is kept because the weights are divided by it, which
        // makes either winding work; near zero the division would be meaningless, so such
        // triangles get no samples.
        const float area = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
        if (std::fabs(area) < 1e-8f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({q[0].x, q[1].x, q[2].x}))));
        const int x1 =
            std::min(atlas.width - 1, static_cast<int>(std::ceil(std::max({q[0].x, q[1].x, q[2].x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({q[0].y, q[1].y, q[2].y}))));
        const int y1 =
            std::min(atlas.height - 1, static_cast<int>(std::ceil(std::max({q[0].y, q[1].y, q[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                // The barycentric weights of corners 1 and 2, with corner 0 taking the rest. For
                // corners (0, 0), (4, 0) and (0, 4) the area is 16, and the centre (0.5, 0.5) gets
                // weights 0.125, 0.125 and 0.75.
                const float w1 =
                    ((cx - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (cy - q[0].y)) / area;
                const float w2 =
                    ((q[1].x - q[0].x) * (cy - q[0].y) - (cx - q[0].x) * (q[1].y - q[0].y)) / area;
                const float w0 = 1.0f - w1 - w2;
                // The small tolerance keeps a centre on a shared edge from being lost to both
                // triangles by rounding. Both may then claim it, which the slot check settles.
                if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) continue;
                int& slot = atlas.sampleAt[static_cast<std::size_t>(y) * atlas.width + x];
                if (slot >= 0) continue;
                const MeshVertex& a = vertices[t.corner[0]];
                const MeshVertex& b = vertices[t.corner[1]];
                const MeshVertex& c = vertices[t.corner[2]];
                Sample s;
                s.atlas = p.atlas;
                s.x = x;
                s.y = y;
                s.position = p.model.MultiplyPoint(a.position * w0 + b.position * w1 + c.position * w2);
                s.normal = TransformNormal(p.inverse, a.normal * w0 + b.normal * w1 + c.normal * w2);
                // The slot takes the index the sample is about to get, so this line has to stay
                // ahead of the push.
                slot = static_cast<int>(samples_.size());
                samples_.push_back(s);
            }
    }
}

// The lit shader's own falloff and cone, so that the bake and the pixel lights agree.
Vec3 Baker::Direct(const Sample& s, std::uint32_t seed) const {
    // Sums the light that arrives, without the surface's own colour; Indirect multiplies by the
    // albedo where light bounces.
    Vec3 sum;
    const Vec3 origin = s.position + s.normal * kRayOffset;
    const int n = std::max(settings_.shadowSamples, 1);
    for (std::size_t li = 0; li < lights_.size(); ++li) {
        const Light& light = *lights_[li];
        const Vec3 radiance = Vec3{light.color.r, light.color.g, light.color.b} * light.intensity;
        // Gives each light its own shift of the pattern at this texel, so that their shadow noise
        // does not line up.
        const std::uint32_t lightSeed = seed * 31u + static_cast<std::uint32_t>(li);
        int visible = 0;
        float attenuation = 1.0f, ndl = 0.0f;
        if (light.lightType == LightType::Directional) {
            // The light shines along its forward axis, so the way towards it is the reverse.
            const Vec3 l = light.GetTransform().Forward() * -1.0f;
            ndl = Dot(s.normal, l);
            if (ndl <= 0.0f) continue;
            Vec3 t, b;
            Basis(l, t, b);
            for (int i = 0; i < n; ++i) {
                const Vec2 p = PatternPoint(i, n, lightSeed);
                // The square root spreads points evenly over the disc's area: a quarter of them
                // fall within half the radius. The disc lies one unit away, so sunAngle acts as
                // the tangent of the sun's angular radius.
                const float r = settings_.sunAngle * std::sqrt(p.x), phi = 2.0f * kPi * p.y;
                const Vec3 d = (l + t * (r * std::cos(phi)) + b * (r * std::sin(phi))).Normalized();
                // Only geometry within 1000 units can cast a shadow from a directional light.
                if (!tracer_.Occluded(origin, d, 1000.0f)) ++visible;
            }
        } else {
            const Vec3 centre = light.GetTransform().Position();
            const Vec3 toLight = centre - s.position;
            const float dist = toLight.Length();
            const Vec3 l = toLight * (1.0f / std::max(dist, 1e-4f));
            ndl = Dot(s.normal, l);
            const float x = dist / std::max(light.range, 0.01f);
            // Brings the light smoothly to zero at its range. At half the range the window is
            // 0.9375, or about 0.88 once squared; at the range and beyond it is 0.
            const float window = std::clamp(1.0f - x * x * x * x, 0.0f, 1.0f);
            // The 1 in the divisor keeps the falloff finite when the light sits on the surface.
            attenuation = window * window / (1.0f + dist * dist);
            if (light.lightType == LightType::Spot) {
                // The spot angles are full cone angles in degrees, so half of each is measured
                // from the axis.
                const float outer = std::cos(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad);
                // Holding the inner angle half a degree under the outer keeps the divisor below
                // from vanishing when both are set alike: 60 and 60 give half angles of 29.75 and
                // 30.
                const float inner = std::cos(
                    std::clamp(std::min(light.innerSpotAngle, light.spotAngle - 0.5f), 0.0f, 179.0f) * 0.5f *
                    kDegToRad);
                const float k = std::clamp(
                    (Dot(l * -1.0f, light.GetTransform().Forward()) - outer) / (inner - outer), 0.0f, 1.0f);
                // Smooths the cone's edge: halfway between the angles stays 0.5, while 0.25 drops
                // to about 0.16.
                attenuation *= k * k * (3.0f - 2.0f * k);
            }
            // Tested ahead of the loop, so that lights out of range, outside the cone or behind
            // the surface cost no rays.
            if (ndl <= 0.0f || attenuation <= 0.0f) continue;
            for (int i = 0; i < n; ++i) {
                const Vec2 p = PatternPoint(i, n, lightSeed);
                // An even spread of z from 1 to -1, with the ring that fits each height, covers
                // the sphere evenly.
                const float z = 1.0f - 2.0f * p.x, ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
                const float phi = 2.0f * kPi * p.y;
                const Vec3 bulb =
                    centre + Vec3{ring * std::cos(phi), ring * std::sin(phi), z} * settings_.bulbRadius;
                // Measured from the lifted origin and only as far as the point on the bulb, so
                // that geometry behind the light casts no shadow here.
                const Vec3 d = bulb - origin;
                const float reach = d.Length();
                if (reach > 1e-4f && !tracer_.Occluded(origin, d * (1.0f / reach), reach)) ++visible;
            }
        }
        // Falloff and angle come from the light's centre; the spread points decide only the
        // visible share. With 3 of 4 rays free, three quarters of the light counts.
        sum = sum + radiance * (attenuation * ndl * static_cast<float>(visible) / static_cast<float>(n));
    }
    return sum;
}

// One bounce of the direct light off what the hemisphere sees, and the ambient light where nothing
// stands close.
Vec3 Baker::Indirect(const Sample& s, std::uint32_t seed,
                     const std::vector<std::vector<Vec3>>& direct) const {
    const Vec3 origin = s.position + s.normal * kRayOffset;
    Vec3 t, b;
    Basis(s.normal, t, b);
    const int n = std::max(settings_.bounceSamples, 1);
    Vec3 bounce;
    int open = 0;
    for (int i = 0; i < n; ++i) {
        // Adding 29 keeps this pattern apart from those Direct uses at the same texel for lights 0
        // to 28.
        const Vec2 p = PatternPoint(i, n, seed * 31u + 29u);
        const float r = std::sqrt(p.x), phi = 2.0f * kPi * p.y;
        // Lifting evenly spread disc points onto the hemisphere makes directions near the normal
        // more frequent, in proportion to the cosine. The plain average at the end is therefore
        // already weighted by angle and needs no further factor.
        const Vec3 d = (t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + s.normal * std::sqrt(1.0f - p.x))
                           .Normalized();
        const EmbreeTracer::Hit hit = tracer_.Intersect(origin, d, 1000.0f);
        // A ray that hits something beyond occlusionReach counts as open and can still bring back
        // bounced light.
        if (hit.triangle < 0 || hit.distance > settings_.occlusionReach) ++open;
        if (hit.triangle < 0) continue;
        const Triangle& tri = triangles_[static_cast<std::size_t>(hit.triangle)];
        const Piece& piece = pieces_[static_cast<std::size_t>(tri.piece)];
        const auto& v = piece.unwrap.mesh->Vertices();
        // The hit's u and v weigh corners 1 and 2, so corner 0 gets what is left.
        const float w0 = 1.0f - hit.u - hit.v;
        const MeshVertex &a = v[tri.corner[0]], &bv = v[tri.corner[1]], &c = v[tri.corner[2]];
        const Vec3 normal =
            TransformNormal(piece.inverse, a.normal * w0 + bv.normal * hit.u + c.normal * hit.v);
        if (Dot(normal, d) >= 0.0f) continue;  // the back of a face: inside something solid
        const Vec2 uv = a.uv2 * w0 + bv.uv2 * hit.u + c.uv2 * hit.v;
        const Atlas& atlas = atlases_[static_cast<std::size_t>(piece.atlas)];
        // Picks the texel that contains the hit point. The clamp catches a uv of exactly 1 at the
        // atlas edge. The texel's centre may lie outside the chart, which is why the direct light
        // passed in has to be dilated already.
        const int x = std::clamp(piece.x + static_cast<int>(uv.x * static_cast<float>(piece.unwrap.width)), 0,
                                 atlas.width - 1);
        const int y = std::clamp(piece.y + static_cast<int>(uv.y * static_cast<float>(piece.unwrap.height)),
                                 0, atlas.height - 1);
        bounce =
            bounce +
            Mul(tri.albedo,
                direct[static_cast<std::size_t>(piece.atlas)][static_cast<std::size_t>(y) * atlas.width + x]);
    }
    // Divides by all rays, so those that missed or met the back of a face lower the bounce. With
    // 48 of 64 rays open, ambient light counts at 0.75.
    const float share = 1.0f / static_cast<float>(n);
    return bounce * share + ambient_ * (static_cast<float>(open) * share);
}

// Turns one value per sample into full pictures, in the order of atlases_, with the chart edges
// grown outwards. Run needs it twice: on the direct light, for Indirect to read, and on the totals
// that are saved.
std::vector<std::vector<Vec3>> Baker::ToAtlases(const std::vector<Vec3>& perSample) const {
    std::vector<std::vector<Vec3>> out;
    for (const Atlas& atlas : atlases_) {
        std::vector<Vec3> texels(atlas.sampleAt.size());
        std::vector<bool> filled(atlas.sampleAt.size(), false);
        for (std::size_t i = 0; i < texels.size(); ++i)
            if (atlas.sampleAt[i] >= 0) {
                texels[i] = perSample[static_cast<std::size_t>(atlas.sampleAt[i])];
                filled[i] = true;
            }
        Dilate(atlas, texels, filled);
        out.push_back(std::move(texels));
    }
    return out;
}

bool Baker::Run(const std::string& recordPath, BakeResult& out, std::string& error) {
    if (!Gather(error) || !PackAtlases(error)) return false;
    Rasterise();
    std::vector<Vec3> direct(samples_.size()), total(samples_.size());
    // Each call writes only its own entry, and the seed is the sample's index, so the number of
    // threads does not change the result.
    ParallelFor(samples_.size(), settings_.threads,
                [&](std::size_t i) { direct[i] = Direct(samples_[i], static_cast<std::uint32_t>(i)); });
    const std::vector<std::vector<Vec3>> directAtlases = ToAtlases(direct);
    // May start only when the direct light of all samples is done, since a bounce ray can land on
    // any texel.
    ParallelFor(samples_.size(), settings_.threads, [&](std::size_t i) {
        total[i] = direct[i] + Indirect(samples_[i], static_cast<std::uint32_t>(i), directAtlases);
    });
    const std::vector<std::vector<Vec3>> finals = ToAtlases(total);

    out = BakeResult{};
    out.texels = static_cast<long long>(samples_.size());
    // Cuts off the extension: "levels/hall.json" gives "levels/hall_0.png" for the first atlas.
    // WriteBake forms the same stem when it removes old atlases.
    const std::string stem = recordPath.substr(0, recordPath.rfind('.'));
    for (std::size_t a = 0; a < atlases_.size(); ++a) {
        const Atlas& atlas = atlases_[a];
        Image image;
        image.width = atlas.width;
        image.height = atlas.height;
        image.channels = 3;
        image.pixels.resize(static_cast<std::size_t>(atlas.width) * atlas.height * 3);
        for (int y = 0; y < atlas.height; ++y)
            for (int x = 0; x < atlas.width; ++x) {
                // A stored 1 stands for kLightmapRange; brighter light is cut off there by
                // EncodeSrgb.
                const Vec3 e =
                    finals[a][static_cast<std::size_t>(y) * atlas.width + x] * (1.0f / kLightmapRange);
                // Rows of a picture run from the top; lightmap coordinates from the bottom.
                std::uint8_t* px =
                    &image.pixels[(static_cast<std::size_t>(atlas.height - 1 - y) * atlas.width + x) * 3];
                px[0] = EncodeSrgb(e.x);
                px[1] = EncodeSrgb(e.y);
                px[2] = EncodeSrgb(e.z);
            }
        out.atlases.push_back(std::move(image));
        out.record.atlases.push_back(stem + "_" + std::to_string(a) + ".png");
    }
    out.record.inputHash = LightmapInputHash(scene_);
    out.record.texelsPerMetre = density_;
    for (const Piece& p : pieces_) {
        const Atlas& atlas = atlases_[static_cast<std::size_t>(p.atlas)];
        const float w = static_cast<float>(atlas.width), h = static_cast<float>(atlas.height);
        // Scale first, then offset, as shares of the atlas. A piece 128 wide at x = 256 in an
        // atlas of 512 gets 0.25 and 0.5, so its uv 0.5 maps to 0.625, which is texel 320.
        out.record.renderers.push_back(
            {p.renderer->Owner().Path(),
             p.atlas,
             {static_cast<float>(p.unwrap.width) / w, static_cast<float>(p.unwrap.height) / h,
              static_cast<float>(p.x) / w, static_cast<float>(p.y) / h}});
    }
    return true;
}

}  // namespace

// Works in memory and writes no files. On failure out is left as it was, since Run resets it only
// after the steps that can fail.
bool BakeLightmaps(Scene& scene, const std::string& recordPath, const BakeSettings& settings, BakeResult& out,
                   std::string& error) {
    Baker baker(scene, settings);
    return baker.Run(recordPath, out, error);
}

// Expects the recordPath the bake was made with: the pictures' names come from the bake's record,
// while the clearing of old ones goes by this path.
bool WriteBake(const BakeResult& bake, const std::filesystem::path& contentRoot,
               const std::string& recordPath, std::string& error) {
    const std::filesystem::path record = contentRoot / recordPath;
    std::error_code ec;
    // A failure here is not reported at once; it shows when the first file cannot be written.
    std::filesystem::create_directories(record.parent_path(), ec);
    // Pictures go before the record, so that if one of them fails, the record on disk has not been
    // touched.
    for (std::size_t i = 0; i < bake.atlases.size(); ++i) {
        const std::filesystem::path file = contentRoot / bake.record.atlases[i];
        if (!WritePng(file.string(), bake.atlases[i], error)) {
            error = file.string() + ": " + error;
            return false;
        }
    }
    // Atlases of an earlier, larger bake would otherwise linger beside the new ones.
    const std::string stem = recordPath.substr(0, recordPath.rfind('.'));
    // Starts at the first number this bake does not use and stops at the first that is absent.
    // After a bake of five atlases, a new one of two removes _2, _3 and _4 and ends at _5.
    for (std::size_t i = bake.atlases.size();; ++i) {
        const std::filesystem::path old = contentRoot / (stem + "_" + std::to_string(i) + ".png");
        if (!std::filesystem::remove(old, ec)) break;
    }
    std::ofstream out(record, std::ios::binary | std::ios::trunc);
    out << bake.record.Write();
    // Closing flushes the buffer, so the check has to come after it to catch a write that fails
    // late, as on a full disk.
    out.close();
    if (!out) {
        error = record.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace nc
