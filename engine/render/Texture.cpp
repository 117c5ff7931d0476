// Texture2D and RenderTexture: CPU pixels, lazy upload and the GPU objects behind them.
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nc {

namespace {

Image OneColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image image;
    image.width = image.height = 1;
    image.rgba = {r, g, b, 255};
    return image;
}

// Each level averages 2x2 pixels of the one above in linear light, so sRGB pictures do not darken
// with distance; an odd side keeps its last row or column.
Image HalfSize(const Image& src, bool srgb) {
    static const auto toLinear = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255.0f;
            t[static_cast<std::size_t>(i)] =
                c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    auto toByte = [&](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        const float e =
            srgb ? (v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f) : v;
        return static_cast<std::uint8_t>(std::lround(e * 255.0f));
    };
    Image dst;
    dst.width = std::max(1, src.width / 2);
    dst.height = std::max(1, src.height / 2);
    dst.rgba.resize(static_cast<std::size_t>(dst.width) * dst.height * 4);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) {
            const int x0 = std::min(x * 2, src.width - 1), x1 = std::min(x * 2 + 1, src.width - 1);
            const int y0 = std::min(y * 2, src.height - 1), y1 = std::min(y * 2 + 1, src.height - 1);
            const std::uint8_t* p[4] = {src.Pixel(x0, y0), src.Pixel(x1, y0), src.Pixel(x0, y1),
                                        src.Pixel(x1, y1)};
            std::uint8_t* out = &dst.rgba[(static_cast<std::size_t>(y) * dst.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (const std::uint8_t* q : p)
                    sum += srgb ? toLinear[q[c]] : static_cast<float>(q[c]) / 255.0f;
                out[c] = toByte(sum * 0.25f);
            }
            out[3] = static_cast<std::uint8_t>((p[0][3] + p[1][3] + p[2][3] + p[3][3] + 2) / 4);
        }
    return dst;
}

}  // namespace

Texture2D::Texture2D(Image image, bool srgb, bool mipmaps) : srgb_(srgb), mipmaps_(mipmaps) {
    Build(std::move(image));
}

void Texture2D::Build(Image image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        image = OneColor(255, 0, 255);  // a loud colour for a picture made wrongly in code
    image.FlipRows();
    levels_.clear();
    levels_.push_back(std::move(image));
    while (mipmaps_ && (levels_.back().width > 1 || levels_.back().height > 1))
        levels_.push_back(HalfSize(levels_.back(), srgb_));
}

Texture2D::~Texture2D() {
    if (GpuDevice* device = GpuDevice::Current()) device->ReleaseLater(gpu_);
}

std::shared_ptr<Texture2D> Texture2D::Decode(const std::filesystem::path& file, std::string& error) {
    Image image;
    if (!DecodeImageFile(file, image, error)) return nullptr;
    return std::make_shared<Texture2D>(std::move(image));
}

std::shared_ptr<Texture2D> Texture2D::White() {
    static const auto white = std::make_shared<Texture2D>(OneColor(255, 255, 255), false, false);
    return white;
}

std::shared_ptr<Texture2D> Texture2D::Black() {
    static const auto black = std::make_shared<Texture2D>(OneColor(0, 0, 0), false, false);
    return black;
}

void Texture2D::SetPixels(Image image) {
    Build(std::move(image));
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
    std::vector<const std::uint8_t*> pixels;
    for (const Image& level : levels_) pixels.push_back(level.rgba.data());
    const bool sameSize = uploadedWidth_ == Width() && uploadedHeight_ == Height();
    if (!device.Owns(gpu_) || uploaded_ == 0 || (uploaded_ != version_ && !sameSize)) {
        device.ReleaseLater(gpu_);
        TextureDesc desc;
        desc.width = Width();
        desc.height = Height();
        desc.format = srgb_ ? PixelFormat::Srgba8 : PixelFormat::Rgba8;
        desc.levels = Levels();
        desc.repeat = repeat_;
        desc.linearFilter = linear_;
        gpu_ = device.CreateTexture(desc, pixels);
        anisotropy_ = 0.0f;
    } else if (uploaded_ != version_) {
        device.UpdateTexture(gpu_, pixels);
    }
    uploaded_ = version_;
    uploadedWidth_ = Width();
    uploadedHeight_ = Height();
    const float wanted =
        mipmaps_ ? static_cast<float>(device.TextureAnisotropy()) : 1.0f;
    if (mipmaps_ && wanted != anisotropy_) {
        device.SetAnisotropy(gpu_, std::max(1.0f, wanted));
        anisotropy_ = wanted;
    }
    return gpu_;
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits) {}

RenderTexture::~RenderTexture() {
    Release();
}

bool RenderTexture::Create() {
    GpuDevice* device = GpuDevice::Current();
    return device && Target(*device);
}

void RenderTexture::Release() {
    if (GpuDevice* device = GpuDevice::Current()) device->ReleaseLater(target_);
    target_ = {};
    created_ = false;
}

GpuTarget RenderTexture::Target(GpuDevice& device) {
    if (device.Owns(target_)) return target_;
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
