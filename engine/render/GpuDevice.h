// The GPU as the renderer sees it: textures, targets, meshes, programs and draws, without any GL type.
#pragma once

#include "engine/core/Math.h"
#include "engine/geometry/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nc {

enum class GraphicsApi { OpenGl33, OpenGles30 };
const char* GraphicsApiName(GraphicsApi api);

// R8 is sampled as grey (r, r, r, 1). Rgba32F holds data read with texelFetch (joint matrices).
enum class PixelFormat { Rgba8, Srgba8, Rgb8, Srgb8, R8, Rgba16F, Rgba32F };
enum class DepthFormat { None, Depth16, Depth24 };

// A device object: its name in the backend and the device generation that made it. An object of an
// older generation (a device since destroyed) is never used or freed on the current one.
struct GpuHandle {
    std::uint32_t id = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const GpuHandle&) const = default;
};
struct GpuTexture : GpuHandle {};
struct GpuMesh : GpuHandle {};
struct GpuTarget : GpuHandle {};
struct GpuProgram : GpuHandle {};

struct TextureDesc {
    int width = 1;
    int height = 1;
    PixelFormat format = PixelFormat::Rgba8;
    int levels = 1;  // mip levels given, each half the size of the one before, down to 1x1
    bool repeat = true;
    bool linearFilter = true;
};

struct TargetDesc {
    int width = 1;
    int height = 1;
    bool color = true;  // false: depth only (shadow maps)
    PixelFormat colorFormat = PixelFormat::Rgba8;
    DepthFormat depth = DepthFormat::Depth24;
    int samples = 1;            // above 1: multisampled renderbuffers, read through Resolve
    bool depthTexture = false;  // depth as a comparison texture (shadow maps)
};

// Per instance: the local-to-world matrix, the indices of the lights that reach it (-1 for none),
// its rectangle of its lightmap and, for a skinned mesh, its row of the joint palette.
inline constexpr int kObjectLightSlots = 8;
struct InstanceData {
    Mat4 model;
    float lights[kObjectLightSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    Vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    float jointRow = 0.0f;
};

struct Vertex2D {
    Vec2 position;  // pixels, origin top left
    Vec2 uv;
    Color color;
};

enum class CullMode { None, Back, Front };
enum class BlendMode { Opaque, Alpha, Additive };

struct RasterState {
    bool depthTest = true;
    bool depthWrite = true;
    CullMode cull = CullMode::Back;
    BlendMode blend = BlendMode::Opaque;
    bool colorWrite = true;
    bool depthBias = false;  // slope-scaled offset for shadow casters
    bool operator==(const RasterState&) const = default;
};

struct DeviceCounters {
    std::int64_t drawCalls = 0;
    std::int64_t triangles = 0;
    std::int64_t objectsMade = 0;  // textures, targets and programs created
};

// Lets a resource free its device objects from any thread, even after the device is gone: the
// device frees them at its next frame, and a release to a device that has ended goes nowhere.
class GpuReleaser {
public:
    void Release(GpuTexture h) const { Queue(0, h); }
    void Release(GpuMesh h) const { Queue(1, h); }
    void Release(GpuTarget h) const { Queue(2, h); }

private:
    friend class GpuDevice;
    struct Pending;
    void Queue(int kind, GpuHandle h) const;
    std::weak_ptr<Pending> pending_;
    std::uint32_t generation_ = 0;
};

class GpuDevice {
public:
    virtual ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    std::uint32_t Generation() const { return generation_; }
    bool Owns(const GpuHandle& h) const { return h.id != 0 && h.generation == generation_; }

    virtual GraphicsApi Api() const = 0;
    virtual std::string Description() const = 0;  // vendor, renderer, version
    virtual bool SupportsHdrTargets() const = 0;
    virtual int MaxSamples(PixelFormat format) const = 0;
    virtual float MaxAnisotropy() const = 0;

    // Textures. Each level is rows of the format's bytes from the bottom up; no levels leaves the
    // texture undefined.
    virtual GpuTexture CreateTexture(const TextureDesc& desc,
                                     const std::vector<const std::uint8_t*>& levels) = 0;
    // New pixels of the same size and level count.
    virtual void UpdateTexture(GpuTexture texture, const std::vector<const std::uint8_t*>& levels) = 0;
    virtual void SetAnisotropy(GpuTexture texture, float level) = 0;
    // The anisotropy mipmapped textures are sampled with; the renderer sets it from the quality preset.
    void SetTextureAnisotropy(int level) { textureAnisotropy_ = level; }
    int TextureAnisotropy() const { return textureAnisotropy_; }

    // Render targets. A target's colour (or depth, for depth textures) can be sampled when it has
    // one sample; a multisampled target is read by resolving it into a single-sampled one.
    virtual GpuTarget CreateTarget(const TargetDesc& desc) = 0;
    virtual GpuTexture TargetTexture(GpuTarget target) const = 0;
    // Null binds the window's own framebuffer.
    virtual void BindTarget(GpuTarget target, int x, int y, int width, int height) = 0;
    virtual void Resolve(GpuTarget from, GpuTarget to, int width, int height) = 0;
    // Rows from the bottom up.
    virtual bool ReadPixels(GpuTarget target, int width, int height, std::vector<std::uint8_t>& rgba) = 0;
    virtual void Present(GpuTarget final, int width, int height, int windowWidth, int windowHeight) = 0;

    // `skin` is empty or holds one entry per vertex (joints and weights, read by skinned shaders).
    virtual GpuMesh CreateMesh(const std::vector<MeshVertex>& vertices,
                               const std::vector<std::uint32_t>& indices,
                               const std::vector<SkinWeights>& skin) = 0;

    virtual GpuProgram CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                     std::string& error) = 0;
    virtual int UniformLocation(GpuProgram program, const char* name) = 0;
    virtual void UseProgram(GpuProgram program) = 0;
    virtual void SetUniform(int location, int value) = 0;
    virtual void SetUniform(int location, float value) = 0;
    virtual void SetUniform(int location, const Vec2& value) = 0;
    virtual void SetUniform(int location, const Vec3& value) = 0;
    virtual void SetUniform(int location, const Vec4& value) = 0;
    virtual void SetUniform(int location, const Mat4& value) = 0;
    virtual void SetUniformArray(int location, const Vec4* values, int count) = 0;
    virtual void SetUniformArray(int location, const Mat4* values, int count) = 0;
    virtual void BindTexture(int unit, GpuTexture texture) = 0;

    virtual void SetRasterState(const RasterState& state) = 0;
    // Clears the rectangle of the latest BindTarget only (one tile of an atlas, say).
    virtual void Clear(const Color* color, bool depth) = 0;
    virtual void DrawMesh(GpuMesh mesh, std::uint32_t firstIndex, std::uint32_t indexCount,
                          const InstanceData* instances, int instanceCount) = 0;
    virtual void DrawFullscreen() = 0;
    virtual void Draw2D(const Vertex2D* vertices, int count) = 0;  // triangles
    virtual void Finish() = 0;

    // Frees device objects; callable from any thread, the work happens at the next BeginFrame.
    void ReleaseLater(GpuTexture h) { Queue(0, h); }
    void ReleaseLater(GpuMesh h) { Queue(1, h); }
    void ReleaseLater(GpuTarget h) { Queue(2, h); }
    void ReleaseLater(GpuProgram h) { Queue(3, h); }
    // What a resource keeps to free what it made on this device.
    GpuReleaser Releaser() const;
    void BeginFrame();

    const DeviceCounters& Counters() const { return counters_; }
    std::size_t TextureBytes() const { return textureBytes_; }

protected:
    GpuDevice();
    virtual void Free(int kind, std::uint32_t id) = 0;

    DeviceCounters counters_;
    std::size_t textureBytes_ = 0;

private:
    void Queue(int kind, GpuHandle h);
    int textureAnisotropy_ = 1;
    std::uint32_t generation_ = 0;
    std::shared_ptr<GpuReleaser::Pending> pending_;
};

// Made by the GL backend on the context current on this thread.
std::unique_ptr<GpuDevice> CreateGlDevice(GraphicsApi api, std::string& error);

// Bytes per pixel of a colour format, for the memory figure.
int BytesPerPixel(PixelFormat format);

}  // namespace nc
