// Fonts: shaping and metrics through the backends, glyphs packed into atlas pages on first use.
#include "engine/ui/Font.h"

#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"
#include "engine/core/PosixFile.h"
#include "engine/ui/UiStyle.h"

#include <algorithm>

namespace nc::ui {
namespace {

// Turns text into shaped glyphs and cached atlas rectangles. Decode loads the font's bytes and
// builds a rasteriser and a shaper over them. Shape yields glyph indices, and Glyph renders an
// index on first use, packs it into the newest page and remembers the slot for the font's
// lifetime. Insert writes only to the picture in memory; Gpu uploads it when the page is next
// asked for.
constexpr int kAtlasSize = 512;
constexpr std::size_t kMaxFontBytes = 16u << 20;

}  // namespace

AtlasTexture::AtlasTexture(int size, bool mipmaps) : mipmaps_(mipmaps) {
    image_.width = size;
    image_.height = size;
    image_.channels = 4;
    image_.pixels.assign(static_cast<std::size_t>(size) * size * 4, 0);
    // White even where clear, so filtering at a glyph's edge changes only the alpha.
    for (std::size_t i = 0; i < image_.pixels.size(); i += 4)
        image_.pixels[i] = image_.pixels[i + 1] = image_.pixels[i + 2] = 255;
}

bool AtlasTexture::Insert(const GlyphBitmap& bitmap, int& x, int& y) {
    // One pixel of clear border around each glyph keeps filtering from bleeding neighbours in.
    const int w = bitmap.width + 1, h = bitmap.height + 1;
    // Shelves start at 1, which gives the border on the left and top: a glyph 510 pixels wide just
    // fits a 512 page.
    if (w + 1 > image_.width || h + 1 > image_.height) return false;
    // A full shelf closes at the height of its tallest glyph, and the next one starts below it.
    if (shelfX_ + w > image_.width) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > image_.height) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col)
            image_.pixels[((static_cast<std::size_t>(y + row)) * image_.width + x + col) * 4 + 3] =
                bitmap.coverage[static_cast<std::size_t>(row) * bitmap.width + col];
    dirty_ = true;
    return true;
}

GpuTexture AtlasTexture::Gpu(GpuDevice& device) {
    // Starts out true, so the first call creates the texture even for a page without glyphs.
    if (dirty_) {
        if (!texture_) {
            texture_ = std::make_shared<Texture2D>(image_, false, mipmaps_);
            texture_->SetRepeat(false);
        } else {
            texture_->SetPixels(image_);
        }
        dirty_ = false;
    }
    return texture_->Gpu(device);
}

std::shared_ptr<Font> Font::Decode(const std::filesystem::path& file, std::string& error) {
    ReadResult read = ReadWholeFile(file, kMaxFontBytes);
    if (read.status != ReadStatus::Ok) {
        error =
            read.status == ReadStatus::TooLarge ? file.string() + ": font larger than 16 MiB" : read.error;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    // Both backends read from this member, so it is filled before they are made and must not
    // change afterwards.
    font->bytes_.assign(read.contents.begin(), read.contents.end());
    font->rasteriser_ = CreateFreeTypeRasteriser(font->bytes_, error);
    if (font->rasteriser_) font->shaper_ = CreateHarfBuzzShaper(font->bytes_, error);
    // The shaper is also null when the rasteriser failed, so one test covers both.
    if (!font->shaper_) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default(const std::filesystem::path& contentRoot) {
    std::string error;
    std::shared_ptr<Font> font = AssetCache::Load<Font>(contentRoot, kStyleFont, error);
    if (!font) Log::Error("ui: default font: " + error);
    return font;
}

std::vector<ShapedGlyph> Font::Shape(std::string_view utf8, int pixelSize) {
    return shaper_->Shape(utf8, pixelSize);
}

LineMetrics Font::Metrics(int pixelSize) {
    auto found = metrics_.find(pixelSize);
    if (found == metrics_.end()) found = metrics_.emplace(pixelSize, rasteriser_->Metrics(pixelSize)).first;
    return found->second;
}

const GlyphSlot& Font::Glyph(std::uint32_t glyph, int pixelSize, bool mipmapped) {
    Atlas& atlas = atlases_[mipmapped ? 1 : 0];
    const std::pair<std::uint32_t, int> key{glyph, pixelSize};
    if (auto found = atlas.slots.find(key); found != atlas.slots.end()) return found->second;
    GlyphSlot slot;
    const GlyphBitmap bitmap = rasteriser_->Render(glyph, pixelSize);
    if (bitmap.width > 0 && bitmap.height > 0) {
        int x = 0, y = 0;
        // Only the newest page is tried; room left on earlier ones is not used again.
        if (atlas.pages.empty() || !atlas.pages.back()->Insert(bitmap, x, y)) {
            // A glyph 600 pixels wide gets a 602 page, the smallest that Insert accepts for it.
            const int size = std::max(kAtlasSize, std::max(bitmap.width, bitmap.height) + 2);
            atlas.pages.push_back(std::make_shared<AtlasTexture>(size, mipmapped));
            atlas.pages.back()->Insert(bitmap, x, y);
        }
        slot.page = atlas.pages.back();
        const float size = static_cast<float>(slot.page->Width());
        // Picture rows run down while v runs up, so the bottom row gives vMin: on a 512 page, y 1
        // and height 20 give 1 - 21/512 and 1 - 1/512.
        slot.uv = {x / size, 1.0f - (y + bitmap.height) / size, (x + bitmap.width) / size, 1.0f - y / size};
        slot.offset = {static_cast<float>(bitmap.left), static_cast<float>(-bitmap.top)};
        slot.size = {static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)};
    }
    // Empty glyphs are stored too, so a space is rendered only once. Map entries do not move, so
    // the returned reference survives later additions.
    return atlas.slots.emplace(key, slot).first->second;
}

int Font::MissingGlyphs(std::string_view utf8) {
    int missing = 0;
    for (const ShapedGlyph& g : Shape(utf8, 16))
        if (g.glyph == 0) ++missing;
    return missing;
}

}  // namespace nc::ui
