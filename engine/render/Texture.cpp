// Texture2D and RenderTexture: CPU pixels, lazy upload and the GPU objects behind them.
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"

#include <algorithm>

namespace nc {

namespace {

Image OneColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image image;
    image.width = image.height = 1;
    image.rgba = {r, g, b, 255};
    return image;
}

}  // namespace

Texture2D::Texture2D(Image image, bool srgb, bool mipmaps) : image_(std::move(image)), srgb_(srgb), mipmaps_(mipmaps) {}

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
    image_ = std::move(image);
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
    if (image_.width <= 0 || image_.height <= 0) return {};
    if (!device.Owns(gpu_) || uploaded_ == 0) {
        device.ReleaseLater(gpu_);
        Image flipped = image_;
        flipped.FlipRows();
        TextureDesc desc;
        desc.width = image_.width;
        desc.height = image_.height;
        desc.format = srgb_ ? PixelFormat::Srgba8 : PixelFormat::Rgba8;
        desc.mipmaps = mipmaps_;
        desc.repeat = repeat_;
        desc.linearFilter = linear_;
        gpu_ = device.CreateTexture(desc, flipped.rgba.data());
        uploaded_ = version_;
        anisotropy_ = 0.0f;
    } else if (uploaded_ != version_) {
        Image flipped = image_;
        flipped.FlipRows();
        device.UpdateTexture(gpu_, image_.width, image_.height, flipped.rgba.data());
        uploaded_ = version_;
    }
    const float wanted = mipmaps_ ? static_cast<float>(QualitySettings::Current().anisotropicFiltering) : 1.0f;
    if (mipmaps_ && wanted != anisotropy_) {
        device.SetAnisotropy(gpu_, std::max(1.0f, wanted));
        anisotropy_ = wanted;
    }
    return gpu_;
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits) {}

RenderTexture::~RenderTexture() { Release(); }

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
    desc.depth = depthBits_ <= 0 ? DepthFormat::None : depthBits_ <= 16 ? DepthFormat::Depth16 : DepthFormat::Depth24;
    target_ = device.CreateTarget(desc);
    created_ = static_cast<bool>(target_);
    if (!created_)
        Log::Error("render texture '" + name + "' (" + std::to_string(width_) + "x" + std::to_string(height_) +
                   "): the GPU cannot make this target");
    return target_;
}

GpuTexture RenderTexture::Gpu(GpuDevice& device) { return device.TargetTexture(Target(device)); }

}  // namespace nc
