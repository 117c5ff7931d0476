// The GPU device on OpenGL 3.3 core or OpenGL ES 3.0 through libepoxy.
#include "engine/render/GpuDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace nc {

namespace {
// Carries out the renderer's GPU calls on the current GL context and keeps track of each texture,
// mesh, target and program it made. Callers hold handles made of a GL name and a device
// generation, and a handle from another generation is treated as empty. Releases do not touch GL
// at once: they are queued under a lock, and BeginFrame frees them with the context current. The
// device caches the bound framebuffer, the program and the raster state to skip repeated calls, so
// GL code that changes these elsewhere would make the cache wrong.
std::atomic<std::uint32_t> gGenerations{0};
}  // namespace

const char* GraphicsApiName(GraphicsApi api) {
    return api == GraphicsApi::OpenGles30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

// Size of one pixel in memory accounting. The two four-byte formats leave the switch and share the
// last return.
int BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgba32F:
            return 16;
        case PixelFormat::Rgba16F:
            return 8;
        case PixelFormat::Rgb8:
        case PixelFormat::Srgb8:
            return 3;
        case PixelFormat::R8:
            return 1;
        case PixelFormat::Rgba8:
        case PixelFormat::Srgba8:
            break;
    }
    return 4;
}

// The release queue. The device holds it strongly and releasers only weakly, so it ends with the
// device.
struct GpuReleaser::Pending {
    std::mutex mutex;
    std::vector<std::pair<int, std::uint32_t>> items;
};

// The counter is raised before it is read, so the first device gets generation 1 and a handle with
// generation 0 does not match it.
GpuDevice::GpuDevice() : generation_(++gGenerations), pending_(std::make_shared<GpuReleaser::Pending>()) {}

GpuDevice::~GpuDevice() = default;

void GpuDevice::Queue(int kind, GpuHandle h) {
    Releaser().Queue(kind, h);
}

// The result may be kept longer than the device: once the device is gone, its Queue finds no list
// and does nothing.
GpuReleaser GpuDevice::Releaser() const {
    GpuReleaser releaser;
    releaser.pending_ = pending_;
    releaser.generation_ = generation_;
    return releaser;
}

// Drops empty handles and those of another device. For example, after device 1 is replaced by
// device 2, releasing handle 5 of generation 1 here must not delete device 2's own object 5. The
// lock lets releases come from threads that have no GL context.
void GpuReleaser::Queue(int kind, GpuHandle h) const {
    if (h.id == 0 || h.generation != generation_) return;
    const std::shared_ptr<Pending> pending = pending_.lock();
    if (!pending) return;
    std::lock_guard lock(pending->mutex);
    pending->items.emplace_back(kind, h.id);
}

// Takes the whole list under the lock and frees it after letting go, so a thread that is queueing
// never waits for GL deletes. Must run on the thread where the context is current.
void GpuDevice::BeginFrame() {
    std::vector<std::pair<int, std::uint32_t>> items;
    {
        std::lock_guard lock(pending_->mutex);
        items.swap(pending_->items);
    }
    for (auto [kind, id] : items) Free(kind, id);
}

namespace {

// Free picks its table by these numbers, and the callers of Queue have to pass the same ones.
constexpr int kKindTexture = 0, kKindMesh = 1, kKindTarget = 2, kKindProgram = 3;
// Four matrix columns, two light-index vectors, the lightmap rectangle; the joint-palette row sits
// apart, past the vertex attributes, with a skinned vertex's joints and weights after it.
constexpr GLuint kInstanceLocation = 3;
// Locations 3 to 6 hold the matrix, 7 and 8 the lights, 9 the lightmap rectangle; then come
// lightmap UV 10, tangent 11, joint row 12, joints 13 and weights 14. With 0 to 2 for position,
// normal and UV this stays within the 16 attributes GL guarantees. CreateProgram binds no
// attribute names, so shaders must declare these same numbers.
constexpr int kInstanceAttributes = 7;
constexpr GLuint kLightmapUvLocation = kInstanceLocation + kInstanceAttributes;
constexpr GLuint kTangentLocation = kLightmapUvLocation + 1;
constexpr GLuint kJointRowLocation = kTangentLocation + 1, kJointsLocation = kJointRowLocation + 1,
                kWeightsLocation = kJointsLocation + 1;
// The last of the 16 units a fragment shader is guaranteed. A texture bound here for drawing would
// be replaced by the next edit.
constexpr GLenum kEditUnit = 15;

// The byte count is kept so that Free subtracts exactly what CreateTexture added; the description
// gives UpdateTexture the sizes and format.
struct TextureInfo {
    std::size_t bytes = 0;
    TextureDesc desc;
};

// The vertex array's name is both the handle id and the key in the mesh table. skinVbo stays 0 for
// a mesh without skin weights.
struct MeshInfo {
    GLuint vao = 0, vbo = 0, ibo = 0, skinVbo = 0;
};

// Colour lives in a texture or a renderbuffer, never both, and so does depth; a name of 0 means
// that part was not made. The framebuffer's name is the handle id and the table key.
struct TargetInfo {
    GLuint fbo = 0;
    GLuint colorTexture = 0;  // also the GpuTexture id given out
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    GLuint depthTexture = 0;
    std::size_t bytes = 0;
};

// The three values glTexImage2D wants. ES 3.0 accepts only certain combinations, so they are
// chosen together.
struct FormatTriple {
    GLenum internal, format, type;
};

// Rgba8 leaves the switch for the last return, which also gives any value outside the enum a
// usable format.
FormatTriple GlFormat(PixelFormat f) {
    switch (f) {
        case PixelFormat::Srgba8:
            return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case PixelFormat::Rgb8:
            return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
        case PixelFormat::Srgb8:
            return {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE};
        case PixelFormat::R8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case PixelFormat::Rgba16F:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case PixelFormat::Rgba32F:
            return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case PixelFormat::Rgba8:
            break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Expects a current context from construction to destruction. A cached framebuffer of ~0u means
// unknown and makes the next BindTarget bind for real; the paths that bind framebuffers directly
// set it so, except Present, which knows it left the window bound.
class GlDevice final : public GpuDevice {
public:
    explicit GlDevice(GraphicsApi api) : api_(api) {
        // Desktop GL 3.3 can always render to float formats; ES 3.0 needs an extension for it.
        hdr_ = !IsEs() || epoxy_has_gl_extension("GL_EXT_color_buffer_float") ||
               epoxy_has_gl_extension("GL_EXT_color_buffer_half_float");
        // Without either extension the maximum stays 1, and SetAnisotropy then does nothing, since
        // the parameter would be an invalid enum.
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso_);
        // A software rasteriser takes every anisotropic sample on the processor: at grazing angles
        // (a camera near the floor) a frame can take seconds. Plain trilinear filtering there.
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe")))
            maxAniso_ = 1.0f;
        // A core profile refuses to draw with no vertex array bound, so DrawFullscreen uses this
        // one even though it reads no attributes.
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &vao2D_);
        glGenBuffers(1, &instanceBuffer_);
        glGenBuffers(1, &buffer2D_);
        // The vertex array remembers which buffer was bound at each glVertexAttribPointer. Draw2D
        // can therefore refill buffer2D_ later without describing the layout again.
        glBindVertexArray(vao2D_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer2D_);
        const GLsizei stride = sizeof(Vertex2D);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex2D, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex2D, color)));
        glBindVertexArray(0);
        // Rows are tightly packed. With GL's default alignment of 4, an Rgb8 row 5 pixels wide
        // would be read as 16 bytes instead of 15 and each following row would slide.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Forced, because the cached state starts from RasterState's own defaults and not from
        // what GL holds.
        ApplyState(state_, true);
    }

    ~GlDevice() override {
        // Queued releases go first, then what is still in the tables. This has to happen here and
        // not in the base destructor, where Free would no longer reach this class.
        BeginFrame();
        for (auto& [id, info] : meshes_) FreeMesh(info);
        for (auto& [id, info] : targets_) FreeTarget(info);
        for (auto& [id, info] : textures_) glDeleteTextures(1, &id);
        for (GLuint p : programs_) glDeleteProgram(p);
        glDeleteVertexArrays(1, &emptyVao_);
        glDeleteVertexArrays(1, &vao2D_);
        glDeleteBuffers(1, &instanceBuffer_);
        glDeleteBuffers(1, &buffer2D_);
    }

    GraphicsApi Api() const override { return api_; }
    std::string Description() const override {
        auto str = [](GLenum e) {
            const GLubyte* s = glGetString(e);
            return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
        };
        return str(GL_RENDERER) + ", " + str(GL_VERSION);
    }
    bool SupportsHdrTargets() const override { return hdr_; }
    float MaxAnisotropy() const override { return maxAniso_; }
    int MaxSamples(PixelFormat format) const override {
        // GL lists the supported sample counts from highest to lowest, so asking for one value
        // gives the maximum. If the format has none, nothing is written and the answer stays 1.
        GLint samples = 1;
        glGetInternalformativ(GL_RENDERBUFFER, GlFormat(format).internal, GL_SAMPLES, 1, &samples);
        return std::max(1, static_cast<int>(samples));
    }

    // Allocates every level that desc asks for, also those without data, whose contents stay
    // undefined until UpdateTexture or a render fills them. The pixels are read during the call,
    // so the caller may free them afterwards.
    GpuTexture CreateTexture(const TextureDesc& desc,
                             const std::vector<const std::uint8_t*>& levels) override {
        GLuint id = 0;
        glGenTextures(1, &id);
        BindForEdit(id);
        const FormatTriple f = GlFormat(desc.format);
        const int count = std::max(1, desc.levels);
        std::size_t bytes = 0;
        for (int level = 0; level < count; ++level) {
            // Each level halves both sides but never goes below 1: level 7 of a 256x64 texture is
            // 2x1, since 64 >> 7 is 0.
            const int w = std::max(1, desc.width >> level), h = std::max(1, desc.height >> level);
            // Half-float textures are render results, never uploaded from bytes.
            const std::uint8_t* pixels =
                desc.format != PixelFormat::Rgba16F && level < static_cast<int>(levels.size())
                    ? levels[static_cast<std::size_t>(level)]
                    : nullptr;
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(f.internal), w, h, 0, f.format, f.type,
                         pixels);
            bytes += static_cast<std::size_t>(w) * h * BytesPerPixel(desc.format);
        }
        // GL otherwise expects a chain down to 1x1, and a texture with fewer levels would count as
        // incomplete under a mipmap filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, count - 1);
        if (desc.format == PixelFormat::R8) {
            // Shaders written for grey RGBA pictures read a one-channel one the same way (one
            // parameter at a time: ES 3.0 has no GL_TEXTURE_SWIZZLE_RGBA).
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        }
        SetSampling(desc);
        TextureInfo info;
        info.desc = desc;
        info.bytes = bytes;
        textureBytes_ += info.bytes;
        textures_[id] = info;
        ++counters_.objectsMade;
        return {{id, Generation()}};
    }

    // Overwrites the pixels in place; size, format and level count stay as created. Levels beyond
    // those given keep their contents, and each pointer given must cover its whole level in the
    // texture's format. Textures that belong to a target are not in this table and are left alone.
    void UpdateTexture(GpuTexture texture, const std::vector<const std::uint8_t*>& levels) override {
        auto it = textures_.find(texture.id);
        if (!Owns(texture) || it == textures_.end()) return;
        BindForEdit(texture.id);
        const TextureDesc& d = it->second.desc;
        const FormatTriple f = GlFormat(d.format);
        for (int level = 0; level < std::min(d.levels, static_cast<int>(levels.size())); ++level)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, std::max(1, d.width >> level),
                            std::max(1, d.height >> level), f.format, f.type,
                            levels[static_cast<std::size_t>(level)]);
    }

    void SetAnisotropy(GpuTexture texture, float level) override {
        // A maximum of 1 also covers contexts without the extension and the software rasterisers
        // singled out in the constructor.
        if (!Owns(texture) || maxAniso_ <= 1.0f) return;
        BindForEdit(texture.id);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(level, 1.0f, maxAniso_));
    }

    // Builds a framebuffer with optional colour and depth, and returns an empty handle if GL finds
    // the combination incomplete. Multisampled colour goes to a renderbuffer that cannot be
    // sampled; Resolve copies it to a single-sample target first. A depth texture is always
    // single-sample, so ask for one only with samples of 1: GL rejects attachments whose sample
    // counts differ.
    GpuTarget CreateTarget(const TargetDesc& desc) override {
        TargetInfo t;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        const int pixels = desc.width * desc.height;
        if (desc.color) {
            const FormatTriple f = GlFormat(desc.colorFormat);
            if (desc.samples > 1) {
                glGenRenderbuffers(1, &t.colorBuffer);
                glBindRenderbuffer(GL_RENDERBUFFER, t.colorBuffer);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, f.internal, desc.width,
                                                 desc.height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          t.colorBuffer);
            } else {
                glGenTextures(1, &t.colorTexture);
                BindForEdit(t.colorTexture);
                glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), desc.width, desc.height, 0,
                             f.format, f.type, nullptr);
                TextureDesc sampling;
                // Clamped, so that filtering at the border does not blend in the opposite edge of
                // the image.
                sampling.repeat = false;
                SetSampling(sampling);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTexture,
                                       0);
            }
            // A 1280x720 Rgba16F target with 4 samples counts 921600 * 8 * 4 = 29491200 bytes.
            t.bytes += static_cast<std::size_t>(pixels) * BytesPerPixel(desc.colorFormat) * desc.samples;
        }
        if (desc.depth != DepthFormat::None) {
            const GLenum internal =
                desc.depth == DepthFormat::Depth16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
            if (desc.depthTexture) {
                glGenTextures(1, &t.depthTexture);
                BindForEdit(t.depthTexture);
                glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), desc.width, desc.height, 0,
                             GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                // Makes this a comparison texture: a lookup returns how a reference depth passes
                // against the stored one, not the depth itself. Shaders must read it through a
                // shadow sampler, as a plain sampler gives undefined results.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depthTexture, 0);
            } else {
                glGenRenderbuffers(1, &t.depthBuffer);
                glBindRenderbuffer(GL_RENDERBUFFER, t.depthBuffer);
                if (desc.samples > 1)
                    glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, internal, desc.width,
                                                     desc.height);
                else
                    glRenderbufferStorage(GL_RENDERBUFFER, internal, desc.width, desc.height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          t.depthBuffer);
            }
            // Counts four bytes per sample for both depth formats, so the sum is an estimate for
            // Depth16.
            t.bytes += static_cast<std::size_t>(pixels) * 4 * desc.samples;
        }
        // With no colour attachment, the default draw and read buffers would name something
        // absent, and desktop GL 3.3 would call the framebuffer incomplete. ES has no
        // glDrawBuffer, hence the array form.
        if (!desc.color) {
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        boundTarget_ = ~0u;
        // The bytes have not been added to the total yet, so freeing the GL objects is all there
        // is to undo.
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            FreeTarget(t);
            return {};
        }
        textureBytes_ += t.bytes;
        targets_[t.fbo] = t;
        ++counters_.objectsMade;
        return {{t.fbo, Generation()}};
    }

    // Prefers colour and gives the depth texture only when there is no colour texture; a target
    // with neither yields id 0. The target keeps ownership: releasing the result as a texture
    // finds no entry in textures_ and does nothing.
    GpuTexture TargetTexture(GpuTarget target) const override {
        auto it = targets_.find(target.id);
        if (!Owns(target) || it == targets_.end()) return {};
        const GLuint id = it->second.colorTexture ? it->second.colorTexture : it->second.depthTexture;
        return {{id, Generation()}};
    }

    void BindTarget(GpuTarget target, int x, int y, int width, int height) override {
        // An empty handle, or one of another device, selects framebuffer 0, the window.
        const GLuint fbo = Owns(target) ? target.id : 0;
        if (fbo != boundTarget_) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            boundTarget_ = fbo;
        }
        glViewport(x, y, width, height);
        // The scissor test is off except inside Clear, so this rectangle limits clears only; the
        // viewport places the drawing.
        glScissor(x, y, width, height);
    }

    // Copies colour only, with equal rectangles on both sides as GL demands when the source is
    // multisampled. The scissor test is off here, so the copy is not cut to the last BindTarget
    // rectangle.
    void Resolve(GpuTarget from, GpuTarget to, int width, int height) override {
        if (!Owns(from) || !Owns(to)) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from.id);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.id);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        boundTarget_ = ~0u;
    }

    // Fills rgba with four bytes per pixel, bottom row first as GL stores it. A GL error makes it
    // return false, for example on a multisampled target, which has to be resolved before it can
    // be read.
    bool ReadPixels(GpuTarget target, int width, int height, std::vector<std::uint8_t>& rgba) override {
        if (!Owns(target) || width <= 0 || height <= 0) return false;
        rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
        // Only this read's own errors count, not one an earlier call left behind.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.id);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Only the read binding was changed, so the read and draw framebuffers may now differ;
        // forgetting the cache makes the next BindTarget set both.
        boundTarget_ = ~0u;
        return glGetError() == GL_NO_ERROR;
    }

    void Present(GpuTarget final, int width, int height, int windowWidth, int windowHeight) override {
        if (!Owns(final)) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, final.id);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes copy pixel for pixel; otherwise the image is stretched to the window with
        // linear filtering. Stretching needs a single-sample source.
        glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                          width == windowWidth && height == windowHeight ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        boundTarget_ = 0;
    }

    // Uploads the buffers once and records the layout in a vertex array, so a draw only has to
    // bind that and the instance data. skin is either empty or holds one entry per vertex in the
    // same order, as both streams are read by the same index. Indices are 32-bit.
    GpuMesh CreateMesh(const std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices,
                       const std::vector<SkinWeights>& skin) override {
        MeshInfo m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                     vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(kLightmapUvLocation);
        glVertexAttribPointer(kLightmapUvLocation, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv2)));
        glEnableVertexAttribArray(kTangentLocation);
        glVertexAttribPointer(kTangentLocation, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, tangent)));
        if (!skin.empty()) {
            glGenBuffers(1, &m.skinVbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.skinVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinWeights)),
                         skin.data(), GL_STATIC_DRAW);
            const GLsizei skinStride = sizeof(SkinWeights);
            glEnableVertexAttribArray(kJointsLocation);
            glVertexAttribIPointer(kJointsLocation, 4, GL_UNSIGNED_BYTE, skinStride,
                                   reinterpret_cast<void*>(offsetof(SkinWeights, joints)));
            glEnableVertexAttribArray(kWeightsLocation);
            glVertexAttribPointer(kWeightsLocation, 4, GL_FLOAT, GL_FALSE, skinStride,
                                  reinterpret_cast<void*>(offsetof(SkinWeights, weights)));
        }
        // The index buffer binding is part of the vertex array, so this must happen while m.vao is
        // bound and before it is unbound below.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        // A divisor of 1 steps these attributes once per instance instead of once per vertex. Only
        // that is set here; DrawMesh points them at the instance buffer before each draw.
        for (GLuint location = kInstanceLocation; location < kInstanceLocation + kInstanceAttributes;
             ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
        glEnableVertexAttribArray(kJointRowLocation);
        glVertexAttribDivisor(kJointRowLocation, 1);
        glBindVertexArray(0);
        meshes_[m.vao] = m;
        return {{m.vao, Generation()}};
    }

    // Compiles both stages, then links. On failure it returns an empty handle, leaves nothing
    // behind in GL, and error says which step failed along with the driver's log.
    GpuProgram CreateProgram(const std::string& vs, const std::string& fs, std::string& error) override {
        const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
        if (!v) return {};
        const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
        if (!f) {
            glDeleteShader(v);
            return {};
        }
        const GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        // Attached shaders are only marked for deletion and go away together with the program.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            error = "link: " + InfoLog(p, true);
            glDeleteProgram(p);
            return {};
        }
        programs_.push_back(p);
        ++counters_.objectsMade;
        return {{p, Generation()}};
    }

    int UniformLocation(GpuProgram program, const char* name) override {
        // GL also answers -1 for a uniform the shader does not use. The setters skip negative
        // locations, so callers can set such a uniform without checking.
        return Owns(program) ? glGetUniformLocation(program.id, name) : -1;
    }
    void UseProgram(GpuProgram program) override {
        const GLuint id = Owns(program) ? program.id : 0;
        if (id != program_) glUseProgram(id);
        program_ = id;
    }
    // This and the other setters write to the program in use, so UseProgram has to come first,
    // with a location from that same program.
    void SetUniform(int loc, int value) override {
        if (loc >= 0) glUniform1i(loc, value);
    }
    void SetUniform(int loc, float value) override {
        if (loc >= 0) glUniform1f(loc, value);
    }
    void SetUniform(int loc, const Vec2& v) override {
        if (loc >= 0) glUniform2f(loc, v.x, v.y);
    }
    void SetUniform(int loc, const Vec3& v) override {
        if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
    }
    void SetUniform(int loc, const Vec4& v) override {
        if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
    }
    void SetUniform(int loc, const Mat4& m) override {
        // Passed without transposing, so Mat4 must store its values column by column.
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
    }
    void SetUniformArray(int loc, const Vec4* v, int count) override {
        // Reads count * 4 floats from the first x on, which relies on Vec4 being four floats
        // without padding.
        if (loc >= 0 && count > 0) glUniform4fv(loc, count, &v->x);
    }
    void SetUniformArray(int loc, const Mat4* m, int count) override {
        if (loc >= 0 && count > 0) glUniformMatrix4fv(loc, count, GL_FALSE, m->m);
    }
    void BindTexture(int unit, GpuTexture texture) override {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, Owns(texture) ? texture.id : 0);
    }

    void SetRasterState(const RasterState& s) override { ApplyState(s, false); }

    // Clears the rectangle of the last BindTarget; a null color leaves colour untouched.
    void Clear(const Color* color, bool depth) override {
        GLbitfield bits = 0;
        if (color) {
            glClearColor(color->r, color->g, color->b, color->a);
            bits |= GL_COLOR_BUFFER_BIT;
            // glClear obeys the write masks, so a mask that is off is opened for the clear and
            // closed again below. GL then still matches state_, and ApplyState keeps skipping the
            // right calls.
            if (!state_.colorWrite) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        if (depth) {
            bits |= GL_DEPTH_BUFFER_BIT;
            if (!state_.depthWrite) glDepthMask(GL_TRUE);
        }
        if (bits) {
            glEnable(GL_SCISSOR_TEST);
            glClear(bits);
            glDisable(GL_SCISSOR_TEST);
        }
        if (color && !state_.colorWrite) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        if (depth && !state_.depthWrite) glDepthMask(GL_FALSE);
    }

    // Draws one index range of the mesh instanceCount times with the program, textures and state
    // already set. The instance data is copied during the call, so the caller may reuse its array
    // straight away.
    void DrawMesh(GpuMesh mesh, std::uint32_t firstIndex, std::uint32_t indexCount,
                  const InstanceData* instances, int instanceCount) override {
        if (!Owns(mesh) || instanceCount <= 0 || indexCount == 0) return;
        glBindVertexArray(mesh.id);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto bytes =
            static_cast<GLsizeiptr>(sizeof(InstanceData) * static_cast<std::size_t>(instanceCount));
        // Orphaning keeps the driver from waiting on the previous draw's copy.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances);
        const GLsizei stride = sizeof(InstanceData);
        // A matrix attribute takes four locations, one per column: column 2 goes to location 5,
        // starting 32 bytes into model.
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(
                kInstanceLocation + i, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(offsetof(InstanceData, model) + sizeof(float) * 4 * i));
        for (int i = 0; i < 2; ++i)
            glVertexAttribPointer(
                kInstanceLocation + 4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(offsetof(InstanceData, lights) + sizeof(float) * 4 * i));
        glVertexAttribPointer(kInstanceLocation + 6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(InstanceData, lightmapScaleOffset)));
        glVertexAttribPointer(kJointRowLocation, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(InstanceData, jointRow)));
        // The offset is in bytes while firstIndex counts indices: 300 becomes 1200.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(sizeof(std::uint32_t) * firstIndex), instanceCount);
        glBindVertexArray(0);
        ++counters_.drawCalls;
        // 36 indices drawn for 10 instances count as 12 * 10 = 120 triangles.
        counters_.triangles += static_cast<std::int64_t>(indexCount / 3) * instanceCount;
    }

    // Sends three vertices without any attributes; the vertex shader has to work out the corners
    // from gl_VertexID.
    void DrawFullscreen() override {
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        ++counters_.drawCalls;
        counters_.triangles += 1;
    }

    // Takes a plain triangle list, three vertices each; one or two left over at the end are not
    // drawn. Each call replaces the whole buffer, so nothing carries over from the previous one.
    void Draw2D(const Vertex2D* vertices, int count) override {
        if (count <= 0) return;
        glBindVertexArray(vao2D_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer2D_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(sizeof(Vertex2D) * static_cast<std::size_t>(count)), vertices,
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glBindVertexArray(0);
        ++counters_.drawCalls;
        counters_.triangles += count / 3;
    }

    void Finish() override { glFinish(); }

protected:
    // Runs from BeginFrame with the context current. An id that is not in its table is ignored, so
    // the same handle queued twice in one frame is deleted once.
    void Free(int kind, std::uint32_t id) override {
        if (kind == kKindTexture) {
            auto it = textures_.find(id);
            if (it == textures_.end()) return;
            // Subtracted before the entry is erased, as the iterator is invalid afterwards.
            textureBytes_ -= it->second.bytes;
            textures_.erase(it);
            glDeleteTextures(1, &id);
        } else if (kind == kKindMesh) {
            auto it = meshes_.find(id);
            if (it == meshes_.end()) return;
            FreeMesh(it->second);
            meshes_.erase(it);
        } else if (kind == kKindTarget) {
            auto it = targets_.find(id);
            if (it == targets_.end()) return;
            textureBytes_ -= it->second.bytes;
            FreeTarget(it->second);
            targets_.erase(it);
        } else if (kind == kKindProgram) {
            auto it = std::find(programs_.begin(), programs_.end(), id);
            if (it == programs_.end()) return;
            programs_.erase(it);
            // The cache must not go on naming a program that has been deleted.
            if (program_ == id) program_ = 0;
            glDeleteProgram(id);
        }
    }

private:
    bool IsEs() const { return api_ == GraphicsApi::OpenGles30; }

    // Making or changing a texture uses a unit no draw samples, so the draw bindings stay as they are.
    static void BindForEdit(GLuint id) {
        // Unit 15 stays active afterwards, which does not disturb drawing because BindTexture
        // selects its own unit each time.
        glActiveTexture(GL_TEXTURE0 + kEditUnit);
        glBindTexture(GL_TEXTURE_2D, id);
    }

    // Works on the texture that BindForEdit bound last. A texture with one level gets a minifying
    // filter without mipmaps; GL's default filter expects a full chain, and CreateTarget sets no
    // maximum level that would shorten it.
    static void SetSampling(const TextureDesc& d) {
        const GLint wrap = d.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        const GLint mag = d.linearFilter ? GL_LINEAR : GL_NEAREST;
        const GLint min =
            d.levels > 1 ? (d.linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    }

    // Sends only the fields that differ from the cached state, or all of them when force is set,
    // and then remembers s as current.
    void ApplyState(const RasterState& s, bool force) {
        if (force || s.depthTest != state_.depthTest)
            s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        if (force || s.depthWrite != state_.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        if (force || s.cull != state_.cull) {
            if (s.cull == CullMode::None) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
            }
        }
        if (force || s.blend != state_.blend) {
            if (s.blend == BlendMode::Opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 0.5
                // gives 0.5 + 0.5 * 0.5 = 0.75, where using the colour factors for alpha would
                // give 0.5. The remaining mode simply adds source to destination.
                if (s.blend == BlendMode::Alpha)
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                else
                    glBlendFunc(GL_ONE, GL_ONE);
            }
        }
        if (force || s.colorWrite != state_.colorWrite) {
            const GLboolean c = s.colorWrite ? GL_TRUE : GL_FALSE;
            glColorMask(c, c, c, c);
        }
        if (force || s.depthBias != state_.depthBias) {
            if (s.depthBias) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Positive values push the drawn depth away from the viewer: the first grows with
                // the slope of the triangle, the second is a constant step.
                glPolygonOffset(2.0f, 4.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        // Not part of RasterState, so it is set once by the constructor. Equal depth passes, which
        // lets the same geometry be drawn again over its own depth.
        if (force) glDepthFunc(GL_LEQUAL);
        state_ = s;
    }

    // Returns 0 on failure, with the stage name and log in error, and the failed shader object
    // already deleted.
    GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
        const GLuint s = glCreateShader(stage);
        const char* text = source.c_str();
        // A null length array tells GL that the text ends at its terminating zero.
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                    " stage: " + InfoLog(s, false);
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    static std::string InfoLog(GLuint object, bool program) {
        GLint length = 0;
        program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
                : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminating zero and is 0 when there is no log, so at
        // least one byte is reserved. The loop below strips that zero and trailing line breaks.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        program ? glGetProgramInfoLog(object, length, nullptr, log.data())
                : glGetShaderInfoLog(object, length, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        return log;
    }

    // Deletes GL objects only; the caller removes the table entry.
    static void FreeMesh(MeshInfo& m) {
        glDeleteBuffers(1, &m.vbo);
        if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }

    void FreeTarget(TargetInfo& t) {
        if (t.colorTexture) glDeleteTextures(1, &t.colorTexture);
        if (t.depthTexture) glDeleteTextures(1, &t.depthTexture);
        if (t.colorBuffer) glDeleteRenderbuffers(1, &t.colorBuffer);
        if (t.depthBuffer) glDeleteRenderbuffers(1, &t.depthBuffer);
        glDeleteFramebuffers(1, &t.fbo);
        // Deleting the bound framebuffer makes GL fall back to 0, and the name may be given out
        // again. A stale cache would then take a new target for one that is already bound.
        if (boundTarget_ == t.fbo) boundTarget_ = ~0u;
    }

    GraphicsApi api_;
    bool hdr_ = false;
    float maxAniso_ = 1.0f;
    GLuint emptyVao_ = 0, vao2D_ = 0, instanceBuffer_ = 0, buffer2D_ = 0;
    // The program last given to glUseProgram, 0 for none.
    GLuint program_ = 0;
    GLuint boundTarget_ = ~0u;
    // What GL is set to now; Clear relies on its two write masks.
    RasterState state_;
    std::unordered_map<GLuint, TextureInfo> textures_;
    std::unordered_map<GLuint, MeshInfo> meshes_;
    std::unordered_map<GLuint, TargetInfo> targets_;
    std::vector<GLuint> programs_;
};

}  // namespace

// Needs a current context, and checks that it is the kind asked for and new enough before any GL
// object is made.
std::unique_ptr<GpuDevice> CreateGlDevice(GraphicsApi api, std::string& error) {
    const int version = epoxy_gl_version();
    const bool es = !epoxy_is_desktop_gl();
    // epoxy gives the version as ten times major plus minor: desktop 2.1 is 21, below 33, and is
    // refused as version 2.1, while ES 3.2 is 32 and passes for ES 3.0.
    if (es != (api == GraphicsApi::OpenGles30) || version < (es ? 30 : 33)) {
        error = std::string("the current context is not ") + GraphicsApiName(api) + " (version " +
                std::to_string(version / 10) + "." + std::to_string(version % 10) + (es ? " ES" : "") + ")";
        return nullptr;
    }
    return std::make_unique<GlDevice>(api);
}

}  // namespace nc
