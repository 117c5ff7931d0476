// Texture2D and RenderTexture: CPU pixels, lazy upload and the GPU objects behind them.
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>

namespace nc {

namespace {

Image OneColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image image;
    image.width = image.height = 1;
    image.pixels = {r, g, b, 255};
    return image;
}

constexpr const char* kStandIn = "; drawn in magenta in its place";

// sRGB to linear and back through tables: mip levels of every picture go through these, and a
// power per channel per pixel was most of a level's load time. Linear light is kept in 16 bits,
// fine enough that each encoded step spans many entries even at the dark end.
struct SrgbTables {
    std::array<std::uint16_t, 256> toLinear{};
    std::array<std::uint8_t, 65536> fromLinear{};
};

const SrgbTables& Srgb() {
    static const SrgbTables tables = [] {
        auto decode = [](float c) {
            return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        };
        SrgbTables t;
        for (int i = 0; i < 256; ++i)
            t.toLinear[static_cast<std::size_t>(i)] =
                static_cast<std::uint16_t>(decode(static_cast<float>(i) / 255.0f) * 65535.0f + 0.5f);
        // Each linear value encodes to the nearest code: the change of code lies where the curve
        // crosses the middle between two codes.
        std::size_t at = 0;
        for (int code = 0; code < 255; ++code) {
            const float middle = decode((static_cast<float>(code) + 0.5f) / 255.0f) * 65535.0f;
            for (; static_cast<float>(at) < middle; ++at) t.fromLinear[at] = static_cast<std::uint8_t>(code);
        }
        for (; at < t.fromLinear.size(); ++at) t.fromLinear[at] = 255;
        return t;
    }();
    return tables;
}

// A grey picture is stored linear: the GPU has no one-channel sRGB format in GL 3.3 or ES 3.0.
void Linearize(Image& image) {
    const SrgbTables& t = Srgb();
    for (std::uint8_t& v : image.pixels)
        v = static_cast<std::uint8_t>((t.toLinear[v] * 255u + 32767u) / 65535u);
}

// Rows [first, last) of `dst`, each pixel the average of 2x2 pixels of `src` in linear light, so
// sRGB pictures do not darken with distance; an odd side keeps its last row or column. Alpha is
// always linear.
void HalveRows(const Image& src, Image& dst, bool srgb, int first, int last) {
    const SrgbTables& t = Srgb();
    const int channels = src.channels;
    const int colors = srgb ? (channels == 4 ? 3 : channels) : 0;
    std::uint8_t* out = dst.pixels.data() + static_cast<std::size_t>(first) * dst.width * channels;
    for (int y = first; y < last; ++y)
        for (int x = 0; x < dst.width; ++x, out += channels) {
            const int x0 = std::min(x * 2, src.width - 1), x1 = std::min(x * 2 + 1, src.width - 1);
            const int y0 = std::min(y * 2, src.height - 1), y1 = std::min(y * 2 + 1, src.height - 1);
            const std::uint8_t *a = src.Pixel(x0, y0), *b = src.Pixel(x1, y0), *c = src.Pixel(x0, y1),
                               *d = src.Pixel(x1, y1);
            for (int k = 0; k < colors; ++k)
                out[k] = t.fromLinear[(t.toLinear[a[k]] + t.toLinear[b[k]] + t.toLinear[c[k]] +
                                       t.toLinear[d[k]] + 2u) /
                                      4u];
            for (int k = colors; k < channels; ++k)
                out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
}

// The next level of the mip chain. The first levels of a big picture are most of its decoding after
// the inflate, so they are shared out in bands over workers.
Image HalfSize(const Image& src, bool srgb) {
    Image dst;
    dst.width = std::max(1, src.width / 2);
    dst.height = std::max(1, src.height / 2);
    dst.channels = src.channels;
    dst.pixels.resize(static_cast<std::size_t>(dst.width) * dst.height * dst.channels);
    constexpr int kRowsPerBand = 128;
    const int bands = std::clamp(dst.height / kRowsPerBand, 1, 4);
    std::vector<std::future<void>> others;
    for (int band = 1; band < bands; ++band)
        others.push_back(std::async(std::launch::async, HalveRows, std::cref(src), std::ref(dst), srgb,
                                    dst.height * band / bands, dst.height * (band + 1) / bands));
    HalveRows(src, dst, srgb, 0, dst.height / bands);
    for (std::future<void>& band : others) band.get();
    return dst;
}

PixelFormat FormatOf(int channels, bool srgb) {
    if (channels == 1) return PixelFormat::R8;
    if (channels == 3) return srgb ? PixelFormat::Srgb8 : PixelFormat::Rgb8;
    return srgb ? PixelFormat::Srgba8 : PixelFormat::Rgba8;
}

}  // namespace

Texture2D::Texture2D(Image image, bool srgb, bool mipmaps) : srgb_(srgb), mipmaps_(mipmaps) {
    Build(std::move(image));
}

void Texture2D::Build(Image image) {
    if (!image.Valid()) image = OneColor(255, 0, 255);  // loud, for a picture damaged or made wrongly in code
    const bool grey = image.channels == 1;
    if (grey && srgb_) Linearize(image);
    image.FlipRows();
    levels_.clear();
    levels_.push_back(std::move(image));
    while (mipmaps_ && (levels_.back().width > 1 || levels_.back().height > 1))
        levels_.push_back(HalfSize(levels_.back(), srgb_ && !grey));
    const Image& base = levels_.front();
    shape_ = {base.width, base.height, base.channels, static_cast<int>(levels_.size()), false};
}

void Texture2D::DecodeSource() {
    Image image;
    std::string why;
    if (!DecodeImageMemory(reinterpret_cast<const std::uint8_t*>(source_->data()), source_->size(), image,
                           why)) {
        Log::Error(name_ + ": " + why + kStandIn);
        source_.reset();  // the stand-in stays: there is nothing to decode again
    }
    Build(std::move(image));
}

Texture2D::~Texture2D() {
    WaitDecoded();
    releaser_.Release(gpu_);
}

std::shared_ptr<Texture2D> Texture2D::Decode(const std::filesystem::path& file, std::string&) {
    // A picture that cannot be drawn is content gone wrong, not a reason to stop the scene: it is
    // named once and drawn in the loud colour.
    std::string bytes, error;
    if (!ReadImageFile(file, bytes, error)) {
        Log::Error(error + kStandIn);
        std::shared_ptr<Texture2D> texture(new Texture2D());
        texture->Build({});
        return texture;
    }
    return DecodeMemory(std::make_shared<const std::string>(std::move(bytes)), "image " + file.string(),
                        true);
}

std::shared_ptr<Texture2D> Texture2D::DecodeMemory(std::shared_ptr<const std::string> encoded,
                                                   std::string name, bool srgb) {
    std::shared_ptr<Texture2D> texture(new Texture2D());
    texture->srgb_ = srgb;
    texture->name_ = std::move(name);
    texture->source_ = std::move(encoded);
    if (!texture->source_) {
        texture->Build({});
        return texture;
    }
    texture->decoding_ = std::async(std::launch::async, [t = texture.get()] { t->DecodeSource(); }).share();
    return texture;
}

const Texture2D::Shape& Texture2D::WaitDecoded() const {
    if (decoding_.valid()) decoding_.wait();
    return shape_;
}

const std::vector<Image>& Texture2D::Pixels() {
    if (WaitDecoded().released) DecodeSource();
    return levels_;
}

std::shared_ptr<Texture2D> Texture2D::White() {
    static const auto white = std::make_shared<Texture2D>(OneColor(255, 255, 255), false, false);
    return white;
}

std::shared_ptr<Texture2D> Texture2D::Black() {
    static const auto black = std::make_shared<Texture2D>(OneColor(0, 0, 0), false, false);
    return black;
}

std::shared_ptr<Texture2D> Texture2D::FlatNormal() {
    static const auto flat = std::make_shared<Texture2D>(OneColor(128, 128, 255), false, false);
    return flat;
}

std::shared_ptr<Texture2D> Texture2D::StandIn(float kind) {
    return kind > 1.5f ? FlatNormal() : kind > 0.5f ? White() : Black();
}

void Texture2D::SetPixels(Image image) {
    WaitDecoded();
    source_.reset();  // the pixels are the caller's from now on, kept for the next change
    Build(std::move(image));
    ++version_;
}

void Texture2D::UpdatePixels(const Image& image) {
    const std::vector<Image>& levels = Pixels();
    const Image& base = levels.front();
    const bool sameShape = image.Valid() && image.width == base.width && image.height == base.height &&
                           image.channels == base.channels;
    if (!sameShape || (image.channels == 1 && srgb_)) {
        SetPixels(image);
        return;
    }
    source_.reset();
    Image& target = levels_.front();
    const std::size_t row = static_cast<std::size_t>(image.width) * image.channels;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * row, row,
                    target.pixels.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t level = 1; level < levels_.size(); ++level)
        levels_[level] = HalfSize(levels_[level - 1], srgb_);
    ++version_;
}

void Texture2D::SetRepeat(bool repeat) {
    repeat_ = repeat;
    uploaded_ = 0;  // sampling is fixed when the texture is made
}

void Texture2D::SetFilterLinear(bool linear) {
    linear_ = linear;
    uploaded_ = 0;
}

GpuTexture Texture2D::Gpu(GpuDevice& device) {
    WaitDecoded();
    if (!device.Owns(gpu_) || uploaded_ != version_) Upload(device);
    const float wanted = mipmaps_ ? static_cast<float>(device.TextureAnisotropy()) : 1.0f;
    if (mipmaps_ && wanted != anisotropy_) {
        device.SetAnisotropy(gpu_, std::max(1.0f, wanted));
        anisotropy_ = wanted;
    }
    return gpu_;
}

void Texture2D::Upload(GpuDevice& device) {
    std::vector<const std::uint8_t*> pixels;
    for (const Image& level : Pixels()) pixels.push_back(level.pixels.data());
    const bool sameShape = uploadedShape_.width == shape_.width && uploadedShape_.height == shape_.height &&
                           uploadedShape_.channels == shape_.channels;
    if (!device.Owns(gpu_) || uploaded_ == 0 || !sameShape) {
        releaser_.Release(gpu_);
        releaser_ = device.Releaser();
        TextureDesc desc;
        desc.width = shape_.width;
        desc.height = shape_.height;
        desc.format = FormatOf(shape_.channels, srgb_);
        desc.levels = shape_.levels;
        desc.repeat = repeat_;
        desc.linearFilter = linear_;
        gpu_ = device.CreateTexture(desc, pixels);
        anisotropy_ = 0.0f;
    } else {
        device.UpdateTexture(gpu_, pixels);
    }
    uploaded_ = version_;
    uploadedShape_ = shape_;
    if (source_) {
        levels_ = {};
        shape_.released = true;
    }
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits) {}

RenderTexture::~RenderTexture() {
    Release();
}

bool RenderTexture::Create(GpuDevice& device) {
    return static_cast<bool>(Target(device));
}

void RenderTexture::Release() {
    releaser_.Release(target_);
    target_ = {};
    created_ = false;
}

GpuTarget RenderTexture::Target(GpuDevice& device) {
    if (device.Owns(target_)) return target_;
    releaser_.Release(target_);
    releaser_ = device.Releaser();
    TargetDesc desc;
    desc.width = width_;
    desc.height = height_;
    desc.colorFormat = device.SupportsHdrTargets() ? PixelFormat::Rgba16F : PixelFormat::Rgba8;
    desc.depth = depthBits_ <= 0    ? DepthFormat::None
                 : depthBits_ <= 16 ? DepthFormat::Depth16
                                    : DepthFormat::Depth24;
    target_ = device.CreateTarget(desc);
    created_ = static_cast<bool>(target_);
    if (!created_)
        Log::Error("render texture '" + name + "' (" + std::to_string(width_) + "x" +
                   std::to_string(height_) + "): the GPU cannot make this target");
    return target_;
}

GpuTexture RenderTexture::Gpu(GpuDevice& device) {
    return device.TargetTexture(Target(device));
}

}  // namespace nc
