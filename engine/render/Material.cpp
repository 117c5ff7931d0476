// Materials: property storage and the JSON form; equal descriptions in one read share one material.
#include "engine/render/Material.h"

#include "engine/render/RenderCodecs.h"
#include "engine/render/Texture.h"

#include <map>

namespace nc {

// An unknown shader name falls back to "lit" here, whereas Create reports it as an error. The
// other methods use `shader_` without a null check, so "lit" has to stay registered.
Material::Material(std::string_view shader) : shader_(FindShaderInfo(shader)) {
    if (!shader_) shader_ = FindShaderInfo("lit");
}

// Checks the name before constructing, so the constructor's silent fallback is not reached from
// here. The error lists the valid names.
std::shared_ptr<Material> Material::Create(std::string_view shader, std::string& error) {
    if (!FindShaderInfo(shader)) {
        std::string names;
        for (const std::string& n : MaterialShaderNames()) names += (names.empty() ? "" : ", ") + n;
        error = "no shader '" + std::string(shader) + "' (there are " + names + ")";
        return nullptr;
    }
    return std::make_shared<Material>(shader);
}

// The copy has its own property list, so setting a value on it leaves the original alone. Textures
// are held by shared pointer and stay common to both.
std::shared_ptr<Material> Material::Clone() const {
    return std::make_shared<Material>(*this);
}

// Finds the property by name or appends it, so a name occurs once. Setting it again with another
// type changes the type in place. The name is not checked against the shader here; ReadProperty
// does that for JSON input.
Material::Value& Material::Slot(std::string_view name, PropertyType type) {
    for (Value& v : values_)
        if (v.name == name) {
            v.type = type;
            return v;
        }
    Value v;
    v.name = std::string(name);
    v.type = type;
    values_.push_back(std::move(v));
    return values_.back();
}

// Null means that the property was not set on this material, which is the getters' cue to fall
// back to a default.
const Material::Value* Material::Find(std::string_view name) const {
    for (const Value& v : values_)
        if (v.name == name) return &v;
    return nullptr;
}

// A name the shader does not know gives a default Vec4 rather than an error.
Vec4 Material::Default(std::string_view name) const {
    const ShaderProperty* p = shader_->Find(name);
    return p ? p->defaultValue : Vec4{};
}

// Floats, colours and vectors share the `vector` member. A float occupies x with the rest zero, so
// GetVector on it returns (value, 0, 0, 0).
void Material::SetFloat(std::string_view name, float value) {
    Slot(name, PropertyType::Float).vector = {value, 0, 0, 0};
}
void Material::SetColor(std::string_view name, Color c) {
    Slot(name, PropertyType::Color).vector = {c.r, c.g, c.b, c.a};
}
void Material::SetVector(std::string_view name, Vec4 value) {
    Slot(name, PropertyType::Vector).vector = value;
}
void Material::SetMatrix(std::string_view name, const Mat4& value) {
    Slot(name, PropertyType::Matrix).matrix = value;
}
// A null texture still counts as a set property, and Values() will list it.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    Slot(name, PropertyType::Texture).texture = std::move(texture);
}

// The stored type is not checked: asked for a colour, this returns its red component.
float Material::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->vector.x : Default(name).x;
}
Color Material::GetColor(std::string_view name) const {
    const Vec4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}
Vec4 Material::GetVector(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->vector : Default(name);
}
// Matrices have no default in the shader's property, so an unset one reads as identity.
Mat4 Material::GetMatrix(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->matrix : Mat4::Identity();
}
// Null can mean either unset or set to no texture; the caller cannot tell them apart here.
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const Value* v = Find(name);
    return v ? v->texture : nullptr;
}

namespace {

bool ReadEnum(const Json& j, const char* key, std::initializer_list<const char*> names, int& out,
              std::string& error) {
    // A missing key is a success that leaves `out` at the caller's default.
    if (!j.contains(key)) return true;
    int i = 0;
    for (const char* n : names) {
        if (j[key].is_string() && j[key].get<std::string>() == n) {
            // The result is the position in `names`, so the order of that list is part of the
            // meaning. For "additive" in the blend list it is 2.
            out = i;
            return true;
        }
        ++i;
    }
    std::string list;
    for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    error = std::string("field ") + key + ": expected one of " + list;
    return false;
}

bool ReadProperty(Material& m, const std::string& key, const Json& value, const ParseContext& ctx,
                  std::string& error) {
    // The shader decides how the value is read; the JSON carries no type of its own.
    const ShaderProperty* p = m.Shader().Find(key);
    if (!p) {
        error = "field " + key + ": shader '" + m.Shader().name + "' has no such property";
        return false;
    }
    std::string why;
    bool ok = false;
    switch (p->type) {
        case PropertyType::Float: {
            float f = 0.0f;
            // The assignment inside the condition is meant: `ok` keeps the result for the shared
            // error handling after the switch, and the property is set only on success.
            if ((ok = Codec<float>::Read(value, f, ctx, why))) m.SetFloat(key, f);
            break;
        }
        case PropertyType::Color: {
            Color c;
            if ((ok = Codec<Color>::Read(value, c, ctx, why))) m.SetColor(key, c);
            break;
        }
        case PropertyType::Vector: {
            Vec4 v;
            if ((ok = Codec<Vec4>::Read(value, v, ctx, why))) m.SetVector(key, v);
            break;
        }
        case PropertyType::Matrix: {
            // Written row by row, as one reads a matrix.
            ok = value.is_array() && value.size() == 16;
            Mat4 mat;
            // The loop stops at the first entry that is not a number. Entry 6 lands in row 1,
            // column 2.
            for (std::size_t i = 0; ok && i < 16; ++i) {
                ok = value[i].is_number();
                if (ok) mat(static_cast<int>(i / 4), static_cast<int>(i % 4)) = value[i].get<float>();
            }
            if (ok)
                m.SetMatrix(key, mat);
            else
                why = "expected 16 numbers, row by row";
            break;
        }
        case PropertyType::Texture: {
            if (!value.is_string()) {
                why = "expected a texture path";
                break;
            }
            auto texture = AssetCache::Load<Texture2D>(ctx.contentRoot, value.get<std::string>(), why);
            if ((ok = texture != nullptr)) m.SetTexture(key, texture);
            break;
        }
    }
    // The cases only fill in `why`; the field name is put in front once, here.
    if (!ok) error = "field " + key + ": " + why;
    return ok;
}

std::shared_ptr<Material> Build(const Json& j, const ParseContext& ctx, std::string& error) {
    if (!j.is_object()) {
        error = "expected a material object";
        return nullptr;
    }
    std::string shader = "lit";
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) {
            error = "field shader: expected a shader name";
            return nullptr;
        }
        shader = j["shader"].get<std::string>();
    }
    auto material = Material::Create(shader, error);
    if (!material) {
        error = "field shader: " + error;
        return nullptr;
    }
    // Zero selects the first name in each list, so opaque and back are the defaults.
    int blend = 0, cull = 0;
    if (!ReadEnum(j, "blend", {"opaque", "alpha", "additive"}, blend, error) ||
        !ReadEnum(j, "cull", {"back", "front", "off"}, cull, error))
        return nullptr;
    // Blend is cast straight from the list position, so the names above must stay in the order of
    // BlendMode's values. Cull is mapped by hand.
    material->SetBlend(static_cast<BlendMode>(blend));
    material->SetCull(cull == 0 ? CullMode::Back : cull == 1 ? CullMode::Front : CullMode::None);
    for (const auto& [key, value] : j.items()) {
        // These keys were handled above. Any other key is taken as a shader property, so a
        // misspelt field fails the whole material. A new setting read above must be added here as
        // well.
        if (key == "shader" || key == "blend" || key == "cull") continue;
        if (!ReadProperty(*material, key, value, ctx, error)) return nullptr;
    }
    return material;
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(const Json& j, const ParseContext& ctx, std::string& error) {
    // The key is the JSON text itself, so descriptions share a material only when they are written
    // alike: {} and {"shader": "lit"} build equal materials but stay separate.
    const std::string key = ctx.shared ? j.dump() : std::string();
    if (ctx.shared)
        if (auto m = ctx.shared->Find<Material>(key)) return m;
    // A shared material is one object for all its holders, and setting a property through one
    // shows in the others; Clone gives a private copy. Failed builds are not kept, so each attempt
    // reports its own error.
    auto material = Build(j, ctx, error);
    if (material && ctx.shared) ctx.shared->Keep(key, material);
    return material;
}

bool Codec<std::shared_ptr<Material>>::Parse(const Json& j, Apply<std::shared_ptr<Material>>& out,
                                             const ParseContext& ctx, std::string& error) {
    std::shared_ptr<Material> material;
    if (!j.is_null()) material = Material::FromJson(j, ctx, error);
    // JSON null is a valid way to say "no material", so a null pointer is a failure only when
    // there was something to build.
    if (!material && !j.is_null()) return false;
    // The material is already complete at this point and has no links to resolve. Applying
    // therefore only assigns the pointer, and cannot fail.
    out = [material](std::shared_ptr<Material>& target, const LinkResolver&, std::string&) {
        target = material;
        return true;
    };
    return true;
}

Json Codec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v) {
    if (!v) return Json();
    Json j = {{"shader", v->Shader().name}};
    // Only the properties set on the material are visited; shader defaults are not written out.
    for (const Material::Value& value : v->Values()) {
        // The stored type picks the form that ReadProperty expects back: a path for a texture, one
        // number for a float, and four numbers for a colour or vector.
        if (value.type == PropertyType::Texture)
            j[value.name] = value.texture ? Json(value.texture->Path()) : Json();
        else if (value.type == PropertyType::Float)
            j[value.name] = value.vector.x;
        else if (value.type != PropertyType::Matrix)
            j[value.name] = {value.vector.x, value.vector.y, value.vector.z, value.vector.w};
    }
    return j;
}

}  // namespace nc
