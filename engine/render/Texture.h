// Textures: pictures from PNG files or code (Texture2D) and render targets (RenderTexture).
#pragma once

#include "engine/core/Asset.h"
#include "engine/render/GpuDevice.h"
#include "engine/image/Image.h"

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace nc {

// What materials sample. GPU objects are made on the main thread at first use.
class Texture : public Asset {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual GpuTexture Gpu(GpuDevice& device) = 0;
};

class Texture2D final : public Texture {
public:
    // Colour pictures are sRGB; data pictures (noise, masks) are linear. The mip chain is made here,
    // on the caller's thread (a loader thread for files), filtered in linear light. Grey, RGB and
    // RGBA pictures keep their channels on the GPU; grey is sampled as (v, v, v, 1).
    Texture2D(Image image, bool srgb = true, bool mipmaps = true);
    ~Texture2D() override;

    // Loaded through the asset cache on any thread. The file is read and its header checked at
    // once; the pixels and mips are made on a worker of their own, so that a scene's pictures decode
    // side by side while its file is read, and the first look at the texture waits for them. A
    // picture that is missing, not a regular file or damaged is logged with the file and the reason
    // and stands in as one magenta pixel: the load never fails.
    static std::shared_ptr<Texture2D> Decode(const std::filesystem::path& file, std::string& error);
    // An encoded picture (PNG, JPEG) decoded the same way, on a worker of its own; `name` opens its
    // messages ("model models/x.glb: image 2"). A picture decoded from bytes keeps its pixels only
    // until they are on the GPU (a later device decodes the bytes again).
    static std::shared_ptr<Texture2D> DecodeMemory(std::shared_ptr<const std::string> encoded,
                                                   std::string name, bool srgb);
    // One-colour textures that stand in for a property no one set.
    static std::shared_ptr<Texture2D> White();
    static std::shared_ptr<Texture2D> Black();
    static std::shared_ptr<Texture2D> FlatNormal();  // (0, 0, 1) in tangent space
    // The stand-in a shader property's default names: 0 black, 1 white, 2 a flat normal map.
    static std::shared_ptr<Texture2D> StandIn(float kind);

    int Width() const override { return WaitDecoded().width; }
    int Height() const override { return WaitDecoded().height; }
    int Levels() const { return WaitDecoded().levels; }
    // False once the pixels of a picture decoded from bytes have gone to the GPU.
    bool HasPixels() const { return !WaitDecoded().released; }
    bool Srgb() const { return srgb_; }
    bool Repeat() const { return repeat_; }
    bool FilterLinear() const { return linear_; }
    // Replaces the picture (glyph atlases); uploaded at the next use.
    void SetPixels(Image image);
    // Writes a picture of the same size and channels over the current one, in place: a stream of
    // frames (video) reuses one buffer, and the GPU texture is updated rather than made again. A
    // picture of another shape replaces the current one as SetPixels does.
    void UpdatePixels(const Image& image);
    void SetRepeat(bool repeat);
    void SetFilterLinear(bool linear);

    GpuTexture Gpu(GpuDevice& device) override;

private:
    struct Shape {
        int width = 0, height = 0, channels = 0, levels = 0;
        bool released = false;  // the pixels went to the GPU and can be decoded again from source_
    };

    Texture2D() = default;
    void Build(Image image);
    void DecodeSource();
    const Shape& WaitDecoded() const;
    const std::vector<Image>& Pixels();  // decoded again when they were released
    void Upload(GpuDevice& device);

    std::vector<Image> levels_;  // rows from the bottom up, as GL takes them
    Shape shape_;
    std::shared_ptr<const std::string> source_;  // the encoded picture, for pictures decoded from bytes
    std::string name_;
    bool srgb_ = true;
    bool mipmaps_ = true;
    bool repeat_ = true;
    bool linear_ = true;
    std::uint64_t version_ = 1;
    std::uint64_t uploaded_ = 0;
    Shape uploadedShape_;
    float anisotropy_ = 0.0f;
    GpuTexture gpu_;
    GpuReleaser releaser_;  // of the device gpu_ was made on
    std::shared_future<void> decoding_;
};

// A target cameras draw into and materials sample, with an optional depth buffer.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits);
    ~RenderTexture() override;

    std::string name;
    bool isPowerOfTwo = false;  // a hint kept for code that asks; sizes are used as given

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int DepthBits() const { return depthBits_; }
    bool IsCreated() const { return created_; }
    bool Create(GpuDevice& device);  // makes the GPU target now (on the main thread); true when it exists
    void Release();                  // frees it; the next use makes it again

    GpuTexture Gpu(GpuDevice& device) override;
    GpuTarget Target(GpuDevice& device);

private:
    int width_;
    int height_;
    int depthBits_;
    bool created_ = false;
    GpuTarget target_;
    GpuReleaser releaser_;  // of the device target_ was made on
};

}  // namespace nc
