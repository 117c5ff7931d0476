// World text: one sub-mesh and one lit, alpha-blended material per atlas page it uses.
#include "engine/ui/WorldTextLabel.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "engine/render/Material.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/UiCodecs.h"

#include <map>

namespace nc::ui {
namespace {

// Turns a text and its look into a mesh of glyph quads in the object's XY plane. OnCreate makes
// the mesh and a MeshRenderer on the same object, then builds once; after that LateTick compares
// the fields with the values of the last build and rebuilds when one differs. Rebuild lays the
// text out in pixels, scales it to metres around the anchor, groups the quads by atlas page and
// hands mesh and materials to the renderer.
constexpr int kWorldGlyphPixels = 64;  // raster size of world glyphs; mipmaps cover the distance

}  // namespace

void WorldTextLabel::OnCreate() {
    ResolveTextKey(*this, textKey, text);
    mesh_ = std::make_shared<Mesh>();
    renderer_ = Owner().AddComponent<MeshRenderer>();
    renderer_->castShadows = false;
    Rebuild();
}

void WorldTextLabel::LateTick() {
    if (text != builtText_ || !(color == builtColor_) || fontSize != builtSize_ || alignment != builtAlign_ ||
        verticalAlignment != builtVertical_ || font.get() != builtFont_)
        Rebuild();
}

// The compared values are stored before the early returns, so a build that stops for want of a
// renderer or font is not tried again each tick, only after the next change.
void WorldTextLabel::Rebuild() {
    builtText_ = text;
    builtColor_ = color;
    builtSize_ = fontSize;
    builtAlign_ = alignment;
    builtVertical_ = verticalAlignment;
    builtFont_ = font.get();
    if (!renderer_) return;
    face_ = font ? font : Font::Default(Context().contentRoot);
    if (!face_) return;

    const Vec2 extent = MeasureText(*face_, text, kWorldGlyphPixels);
    TextStyle style;
    style.pixelSize = kWorldGlyphPixels;
    style.wrap = false;
    style.horizontal = alignment;
    const TextLayout layout = LayOutText(*face_, text, extent, style);
    // Metres per raster pixel: a fontSize of 0.25 gives 0.25 / 64, about 0.0039, so centred text
    // 256 pixels wide runs from -0.5 m to 0.5 m.
    const float k = fontSize / static_cast<float>(kWorldGlyphPixels);
    const float anchorX = alignment == HorizontalAlign::Left     ? 0.0f
                          : alignment == HorizontalAlign::Center ? extent.x * 0.5f
                                                                 : extent.x;
    const float anchorY = verticalAlignment == VerticalAlign::Top      ? 0.0f
                          : verticalAlignment == VerticalAlign::Middle ? extent.y * 0.5f
                                                                       : extent.y;

    // Quads grouped by atlas page, in the order the pages first appear.
    std::map<const AtlasTexture*, std::size_t> pageIndex;
    std::vector<std::shared_ptr<AtlasTexture>> pages;
    std::vector<std::vector<MeshVertex>> quads;
    for (const PlacedGlyph& g : layout.glyphs) {
        const GlyphSlot& slot = face_->Glyph(g.glyph, kWorldGlyphPixels, true);
        if (!slot.page) continue;
        // A new page gets the list size before the push as its index: the first page is 0, and
        // later glyphs on it find that 0 again.
        auto [it, added] = pageIndex.emplace(slot.page.get(), pages.size());
        if (added) {
            pages.push_back(slot.page);
            quads.emplace_back();
        }
        const float x0 = (g.pen.x + slot.offset.x - anchorX) * k, x1 = x0 + slot.size.x * k;
        // Layout y grows downwards and mesh y upwards, hence the subtraction from the anchor. With
        // anchorY 32, pen.y 50 and offset.y -40 the top edge lies 22 pixels above the origin.
        const float y1 = (anchorY - g.pen.y - slot.offset.y) * k, y0 = y1 - slot.size.y * k;
        const Vec3 n{0.0f, 0.0f, -1.0f};
        const MeshVertex tl{{x0, y1, 0}, n, {slot.uv.x, slot.uv.w}},
            tr{{x1, y1, 0}, n, {slot.uv.z, slot.uv.w}};
        const MeshVertex br{{x1, y0, 0}, n, {slot.uv.z, slot.uv.y}},
            bl{{x0, y0, 0}, n, {slot.uv.x, slot.uv.y}};
        quads[it->second].insert(quads[it->second].end(), {tl, tr, br, bl});
    }
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    std::vector<std::shared_ptr<Material>> materials;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SubMesh sub;
        sub.firstIndex = static_cast<std::uint32_t>(indices.size());
        for (std::size_t q = 0; q < quads[p].size(); q += 4) {
            // Vertices of this page are appended only after the loop, so vertices.size() stays at
            // the page's start: with 8 already stored, the second quad (q = 4) begins at 12.
            const auto base = static_cast<std::uint32_t>(vertices.size() + q);
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        vertices.insert(vertices.end(), quads[p].begin(), quads[p].end());
        sub.indexCount = static_cast<std::uint32_t>(indices.size()) - sub.firstIndex;
        subMeshes.push_back(sub);
        auto material = std::make_shared<Material>("lit");
        material->SetBlend(BlendMode::Alpha);
        material->SetCull(CullMode::None);
        material->SetColor("_Color", color);
        material->SetTexture("_MainTex", pages[p]);
        materials.push_back(std::move(material));
    }
    mesh_->SetGeometry(std::move(vertices), std::move(indices), std::move(subMeshes));
    renderer_->mesh = pages.empty() ? nullptr : mesh_;
    // Material p belongs to sub-mesh p; both lists were filled in page order.
    renderer_->materials = std::move(materials);
}

NC_COMPONENT(WorldTextLabel, NC_OP(SetText))

}  // namespace nc::ui
