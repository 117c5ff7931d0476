// Materials: a shader and its named properties (floats, colours, vectors, matrices, textures).
#pragma once

#include "engine/core/CodecFwd.h"
#include <nlohmann/json_fwd.hpp>
#include "engine/render/GpuDevice.h"
#include "engine/render/Shader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Texture;
struct ParseContext;

class Material {
public:
    // An unknown shader name falls back to "lit"; Create reports it instead.
    explicit Material(std::string_view shader = "lit");
    static std::shared_ptr<Material> Create(std::string_view shader, std::string& error);
    // {"shader": "lit", "blend": "opaque|alpha|additive", "cull": "back|front|off", "_Color": [1, 1, 1],
    // ...}. Equal descriptions in one read (a scene file with its prefabs, ctx.shared) give the same
    // shared material, so that their objects draw together.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const ParseContext& ctx,
                                              std::string& error);
    std::shared_ptr<Material> Clone() const;

    const ShaderInfo& Shader() const { return *shader_; }
    // True when the shader declares the property (whether or not it has been set).
    bool HasProperty(std::string_view name) const { return shader_->Find(name) != nullptr; }

    void SetFloat(std::string_view name, float value);
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, Vec4 value);
    void SetMatrix(std::string_view name, const Mat4& value);
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    // Unset properties read as the shader's default, or zero when it has no such property.
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vec4 GetVector(std::string_view name) const;
    Mat4 GetMatrix(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;

    BlendMode Blend() const { return blend_; }
    void SetBlend(BlendMode blend) { blend_ = blend; }
    CullMode Cull() const { return cull_; }
    void SetCull(CullMode cull) { cull_ = cull; }

    struct Value {
        std::string name;
        PropertyType type = PropertyType::Float;
        Vec4 vector;
        Mat4 matrix;
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Value>& Values() const { return values_; }

private:
    Value& Slot(std::string_view name, PropertyType type);
    const Value* Find(std::string_view name) const;
    Vec4 Default(std::string_view name) const;

    const ShaderInfo* shader_;
    BlendMode blend_ = BlendMode::Opaque;
    CullMode cull_ = CullMode::Back;
    std::vector<Value> values_;
};

// A material field reads a description or a shared material: its codec is in RenderCodecs.h.
template <>
struct Codec<std::shared_ptr<Material>>;

}  // namespace nc
