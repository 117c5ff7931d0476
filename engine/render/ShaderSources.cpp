// The GLSL of every shader, written once for both APIs; ComposeShader adds the version prelude.
#include "engine/render/Shader.h"

#include <cstring>

namespace nc {

namespace {

// GLSL wants the version directive ahead of everything else, so ComposeShader starts both stages
// with a prelude. Version 330 allows the layout locations on vertex inputs that the mesh and
// sprite shaders use.
const char* const kPreludeGl = "#version 330 core\n";
// GLSL ES has no default float precision in fragment shaders and none for sampler2DShadow in
// either stage, so the shared source would not compile without these lines. Stating highp for both
// stages also makes uniforms declared in both, such as the light arrays, agree in precision, which
// linking demands.
const char* const kPreludeEs =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// Lights as the lit shaders see them; both stages read the same arrays.
const char* const kLights = R"(
#define MAX_LIGHTS 32
uniform vec4 uLightPosition[MAX_LIGHTS];  // xyz: position, or the direction toward a directional light; w: 0 directional, 1 point, 2 spot
uniform vec4 uLightColor[MAX_LIGHTS];     // rgb: colour times intensity; w: range
uniform vec4 uLightSpot[MAX_LIGHTS];      // xyz: where a spot light points; w: cosine of the outer half angle
uniform vec4 uLightExtra[MAX_LIGHTS];     // x: cosine of the inner half angle; y: shadow tile or -1
#ifndef PIXEL_LIGHTS
#define PIXEL_LIGHTS 0
#endif

vec3 ToLight(int i, vec3 worldPos, out float attenuation) {
    vec4 lp = uLightPosition[i];
    if (lp.w == 0.0) {
        attenuation = 1.0;
        return lp.xyz;
    }
    vec3 toLight = lp.xyz - worldPos;
    float dist = length(toLight);
    vec3 l = toLight / max(dist, 1e-4);
    float x = dist / max(uLightColor[i].w, 1e-4);
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    attenuation = window * window / (1.0 + dist * dist);
    if (lp.w == 2.0) attenuation *= smoothstep(uLightSpot[i].w, uLightExtra[i].x, dot(-l, uLightSpot[i].xyz));
    return l;
}

int LightSlot(vec4 lights0, vec4 lights1, int slot) {
    return int(slot < 4 ? lights0[slot] : lights1[slot - 4]);
}
)";

// Skinned meshes: each vertex is moved by up to four joints, whose matrices (3x4, a texel a row) sit
// in one row of the joint palette per skinned renderer drawn.
const char* const kSkinning = R"(
#ifdef SKINNED
layout(location = 12) in float aJointRow;
layout(location = 13) in uvec4 aJoints;
layout(location = 14) in vec4 aWeights;
uniform sampler2D uJointPalette;

mat4 JointMatrix(uint joint) {
    ivec2 at = ivec2(int(joint) * 3, int(aJointRow));
    vec4 r0 = texelFetch(uJointPalette, at, 0);
    vec4 r1 = texelFetch(uJointPalette, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(uJointPalette, at + ivec2(2, 0), 0);
    return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}

mat4 SkinMatrix() {
    return aWeights.x * JointMatrix(aJoints.x) + aWeights.y * JointMatrix(aJoints.y) +
           aWeights.z * JointMatrix(aJoints.z) + aWeights.w * JointMatrix(aJoints.w);
}

vec3 Posed(vec3 p) {
    return (SkinMatrix() * vec4(p, 1.0)).xyz;
}
#endif
)";

// Lights fill slots 0 to 7, four in each vector, and the first negative slot ends the list, so
// used slots must come first. With PIXEL_LIGHTS 2 this stage sums slots 2 to 7 and the fragment
// stage takes 0 and 1. Normals go through the inverse transpose so that uneven scaling keeps them
// perpendicular. World coordinates are projected along the normal's largest axis: on a floor at
// (5, 0, 3) with _WorldUvScale 2, xz gives (2.5, 1.5). For mirrors the position is scaled but not
// rotated or moved, so _ProjMatrix has to start from that space.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aLights0;
layout(location = 8) in vec4 aLights1;
layout(location = 9) in vec4 aLightmapScaleOffset;
layout(location = 10) in vec2 aUv2;
#ifdef PBR
layout(location = 11) in vec4 aTangent;
out vec4 vTangent;
#endif

uniform mat4 uViewProj;
uniform vec4 _MainTex_ST;
uniform float _WorldUvScale;
#ifdef MIRROR
uniform mat4 _ProjMatrix;
out vec4 vReflection;
#endif

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vLights0;
flat out vec4 vLights1;
out vec3 vVertexLight;
out vec2 vLightmapUv;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#ifdef SKINNED
    mat4 skin = SkinMatrix();
    mat3 linear = mat3(model) * mat3(skin);
    vec4 world = model * (skin * vec4(aPosition, 1.0));
#else
    mat3 linear = mat3(model);
    vec4 world = model * vec4(aPosition, 1.0);
#endif
    vWorldPos = world.xyz;
    vNormal = normalize(transpose(inverse(linear)) * aNormal);
#ifdef PBR
    // A mirroring matrix turns the side Cross(normal, tangent) points to, and so the handedness.
    vTangent = vec4(linear * aTangent.xyz, determinant(linear) < 0.0 ? -aTangent.w : aTangent.w);
#endif
    vec2 uv = aUv;
    if (_WorldUvScale > 0.0) {
        // Pieces scaled to any size keep one texel density: the texture is laid on in world units.
        vec3 n = abs(vNormal);
        vec2 p = (n.x > n.y && n.x > n.z) ? world.zy : ((n.y > n.z) ? world.xz : world.xy);
        uv = p / _WorldUvScale;
    }
    vUv = uv * _MainTex_ST.xy + _MainTex_ST.zw;
    vLights0 = aLights0;
    vLights1 = aLights1;
    vLightmapUv = aUv2 * aLightmapScaleOffset.xy + aLightmapScaleOffset.zw;
    vVertexLight = vec3(0.0);
#ifdef LIT
    // Lights past the pixel-light count still light the object, per vertex and without highlights.
    for (int i = PIXEL_LIGHTS; i < 8; ++i) {
        int li = LightSlot(aLights0, aLights1, i);
        if (li < 0) break;
        float attenuation = 0.0;
        vec3 l = ToLight(li, world.xyz, attenuation);
        vVertexLight += uLightColor[li].rgb * attenuation * max(dot(vNormal, l), 0.0);
    }
#endif
#ifdef MIRROR
    vec3 scale = vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
    vReflection = _ProjMatrix * vec4(aPosition * scale, 1.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// The colour's share falls exponentially with distance from the camera. At density 0.05 and
// distance 20 it is exp(-1), about 0.37, and the rest is fog colour; density 0 leaves the colour
// alone. The lit shader also takes uCameraPosition from here for its view direction, so this part
// must precede any fragment source that uses either.
const char* const kFog = R"(
uniform vec3 uCameraPosition;
uniform vec4 uFogColor;
uniform float uFogDensity;

vec3 ApplyFog(vec3 color, vec3 worldPos) {
    float f = exp(-uFogDensity * length(uCameraPosition - worldPos));
    return mix(uFogColor.rgb, color, f);
}
)";

// Serves "lit" and, with PBR defined, "pbr". Indirect light is the lightmap times 4, undoing the
// stored quarter, or else uAmbient; occlusion dims only that, not the direct lights. A shadow
// lookup outside its tile counts as lit, and the offset along the normal keeps a surface from
// shadowing itself. The shadow offset uses the mesh normal, not the mapped one. In "lit",
// _Glossiness 0.3 gives an exponent of exp2(4) = 16. In "pbr", roughness is held at 0.04 or more,
// because alpha 0 would make the highlight's distribution divide zero by zero at its peak.
const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vLights0;
flat in vec4 vLights1;
in vec3 vVertexLight;
in vec2 vLightmapUv;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
uniform float _Glossiness;
uniform vec4 _SpecColor;
uniform float _Cutoff;
uniform vec3 uAmbient;

#ifdef LIGHTMAP
// Baked irradiance (direct light, one bounce, ambient with occlusion), stored as sRGB of a quarter of it.
uniform sampler2D uLightmap;
#endif

#ifdef SHADOWS
uniform sampler2DShadow uShadowAtlas;
uniform mat4 uShadowMatrix[4];
uniform vec4 uShadowTile[4];  // the tile's rectangle in atlas coordinates
uniform vec4 uShadowParams;   // xy: texel size, z: normal offset in world units

float Shadow(int tile, vec3 worldPos, vec3 n) {
    vec4 p = uShadowMatrix[tile] * vec4(worldPos + n * uShadowParams.z, 1.0);
    vec3 c = p.xyz / p.w;
    vec4 r = uShadowTile[tile];
    if (p.w <= 0.0 || c.x < r.x || c.x > r.z || c.y < r.y || c.y > r.w || c.z >= 1.0) return 1.0;
    vec2 o = uShadowParams.xy * 0.75;
    float s = texture(uShadowAtlas, vec3(c.xy - o, c.z));
    s += texture(uShadowAtlas, vec3(c.xy + vec2(o.x, -o.y), c.z));
    s += texture(uShadowAtlas, vec3(c.xy + vec2(-o.x, o.y), c.z));
    s += texture(uShadowAtlas, vec3(c.xy + o, c.z));
    return s * 0.25;
}
#endif

#ifdef PBR
// glTF's metallic-roughness surface: GGX highlights with Smith visibility and Schlick's Fresnel.
// Lights here give irradiance (a white Lambert surface shows their colour), so the highlight carries
// the pi that the diffuse term leaves out.
in vec4 vTangent;
uniform float _Metallic;
uniform float _Roughness;
uniform sampler2D _MetallicGlossMap;  // roughness in green, metalness in blue
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform sampler2D _OcclusionMap;
uniform float _OcclusionStrength;

vec3 MappedNormal(vec3 n) {
    vec3 t = vTangent.xyz - n * dot(n, vTangent.xyz);
    if (dot(t, t) < 1e-10) return n;  // a mesh without tangents shows its own normals
    t = normalize(t);
    vec3 b = cross(n, t) * vTangent.w;
    vec3 m = texture(_BumpMap, vUv).xyz * 2.0 - 1.0;
    m.xy *= _BumpScale;
    return normalize(t * m.x + b * m.y + n * m.z);
}

vec3 Fresnel(vec3 f0, float cosine) {
    return f0 + (1.0 - f0) * pow(1.0 - clamp(cosine, 0.0, 1.0), 5.0);
}

vec3 Highlight(vec3 n, vec3 v, vec3 l, vec3 f0, float alpha) {
    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0), ndv = max(dot(n, v), 1e-4), ndl = max(dot(n, l), 1e-4);
    float a2 = alpha * alpha;
    float d = ndh * ndh * (a2 - 1.0) + 1.0;
    float distribution = a2 / (3.14159265 * d * d);
    float k = alpha * 0.5;
    float visibility = 0.25 / ((ndv * (1.0 - k) + k) * (ndl * (1.0 - k) + k));
    return Fresnel(f0, dot(v, h)) * (distribution * visibility * 3.14159265);
}

// What the ambient or baked light reflects as highlight, without an environment map: the split-sum
// response fitted in closed form.
vec3 AmbientHighlight(vec3 f0, float roughness, float ndv) {
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * ndv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}
#endif

layout(location = 0) out vec4 fragColor;

void main() {
    vec4 albedo = texture(_MainTex, vUv) * _Color;
    if (albedo.a < _Cutoff) discard;
    vec3 surface = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorldPos);
#ifdef LIGHTMAP
    vec3 indirect = texture(uLightmap, vLightmapUv).rgb * 4.0;
#else
    vec3 indirect = uAmbient;
#endif
#ifdef PBR
    vec3 n = MappedNormal(surface);
    vec4 metalRough = texture(_MetallicGlossMap, vUv);
    float metallic = clamp(_Metallic * metalRough.b, 0.0, 1.0);
    float roughness = clamp(_Roughness * metalRough.g, 0.04, 1.0);
    float alpha = roughness * roughness;
    vec3 f0 = mix(vec3(0.04), albedo.rgb, metallic);
    float occlusion = 1.0 + _OcclusionStrength * (texture(_OcclusionMap, vUv).r - 1.0);
    vec3 diffuse = indirect * occlusion + vVertexLight;
#else
    vec3 n = surface;
    vec3 diffuse = indirect + vVertexLight;
    float shininess = exp2(10.0 * _Glossiness + 1.0);
#endif
    vec3 specular = vec3(0.0);
    for (int i = 0; i < PIXEL_LIGHTS; ++i) {
        int li = LightSlot(vLights0, vLights1, i);
        if (li < 0) break;
        float attenuation = 0.0;
        vec3 l = ToLight(li, vWorldPos, attenuation);
#ifdef SHADOWS
        float tile = uLightExtra[li].y;
        if (tile >= 0.0) attenuation *= Shadow(int(tile), vWorldPos, surface);
#endif
        float ndl = max(dot(n, l), 0.0);
        vec3 radiance = uLightColor[li].rgb * attenuation;
        diffuse += radiance * ndl;
#ifdef PBR
        specular += radiance * ndl * Highlight(n, v, l, f0, alpha);
#else
        specular += radiance * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * ndl;
#endif
    }
#ifdef PBR
    specular += indirect * occlusion * AmbientHighlight(f0, roughness, max(dot(n, v), 0.0));
    vec3 color = albedo.rgb * (1.0 - metallic) * diffuse + specular;
#else
    vec3 color = albedo.rgb * diffuse + specular * _SpecColor.rgb;
#endif
    color += _EmissionColor.rgb * texture(_EmissionMap, vUv).rgb;
    fragColor = vec4(ApplyFog(color, vWorldPos), albedo.a);
}
)";

// Serves "unlit" and, with MIRROR defined, "mirror"; neither reads any lights. The reflection
// coordinate is divided by w here, per pixel, because dividing in the vertex stage would bend the
// image across a triangle. The darkening starts 0.2 from the centre of the texture square and is
// full at 0.5, where the reflection is multiplied by 1 - _Vignette. At _ReflectionStrength 1 only
// the tinted reflection remains, at 0 only the plain surface. Fog comes last, so it covers the
// reflection too.
const char* const kUnlitFragment = R"(
in vec3 vWorldPos;
in vec2 vUv;
#ifdef MIRROR
in vec4 vReflection;
uniform sampler2D _ReflectionTex;
uniform float _ReflectionStrength;
uniform float _Vignette;
#endif
uniform vec4 _Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 color = texture(_MainTex, vUv) * _Color;
#ifdef MIRROR
    // The glass (colour times its stain map) tints what it reflects, and worn silvering darkens the
    // reflection toward the edges of the texture's square.
    vec3 reflection = texture(_ReflectionTex, vReflection.xy / vReflection.w).rgb * color.rgb;
    vec2 fromCenter = abs(vUv - 0.5);
    reflection *= 1.0 - _Vignette * smoothstep(0.2, 0.5, max(fromCenter.x, fromCenter.y));
    color.rgb = mix(color.rgb, reflection, _ReflectionStrength);
#endif
    fragColor = vec4(ApplyFog(color.rgb, vWorldPos), color.a);
}
)";

// Depth from the light; a cut-out caster (alpha mask) leaves holes where its texels are cut away.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
#ifdef CUTOUT
uniform vec4 _MainTex_ST;
out vec2 vUv;
#endif
void main() {
#ifdef CUTOUT
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
#endif
#ifdef SKINNED
    vec3 position = Posed(aPosition);
#else
    vec3 position = aPosition;
#endif
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(position, 1.0));
}
)";

// There is no colour output; the depth that rasterising writes is the whole result, so without
// CUTOUT an empty main is enough. The test uses the same alpha product as the lit shader, which
// keeps the holes in the shadow in line with those in the surface: texture alpha 0.5 times colour
// alpha 0.8 is 0.4, which a cutoff of 0.5 discards.
const char* const kShadowFragment = R"(
#ifdef CUTOUT
in vec2 vUv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Cutoff;
#endif
void main() {
#ifdef CUTOUT
    if (texture(_MainTex, vUv).a * _Color.a < _Cutoff) discard;
#endif
}
)";

// One triangle that covers the screen, with 0..1 coordinates.
const char* const kFullscreenVertex = R"(
out vec2 vUv;
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel is taken back to world space on the near and the far plane, and the line between the
// two points is the view direction. Both must be divided by w before subtracting, since a
// perspective matrix gives them different w. The square root makes the colour change fastest at
// the horizon: at height 0.25 the blend is already half way to the sky colour. At height 0 both
// branches give the horizon colour, so no seam shows.
const char* const kSkyboxFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exposure;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 nearPoint = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float y = dir.y;
    vec3 color = y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, sqrt(y)) : mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(-y));
    fragColor = vec4(color * _Exposure, 1.0);
}
)";

// Values and alpha pass through with no colour-space conversion, so source and target must hold
// the same encoding.
const char* const kCopyFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uSource, vUv); }
)";

// Bloom: keep what is brighter than the threshold, then a chain of half-size copies added back up.
const char* const kBloomPrefilterFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv + uTexel * vec2(-0.5, -0.5)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(0.5, -0.5)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(-0.5, 0.5)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(0.5, 0.5)).rgb;
    c *= 0.25;
    float brightest = max(c.r, max(c.g, c.b));
    float knee = 0.5 * uThreshold;
    float soft = clamp(brightest - uThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-4);
    float contribution = max(soft, brightest - uThreshold) / max(brightest, 1e-4);
    fragColor = vec4(c * contribution, 1.0);
}
)";

// Averages four samples set diagonally around the pixel, uTexel apart from it on each axis. The
// factor 0.25 makes the weights sum to 1, so an evenly lit area keeps its brightness at every step
// down the chain. Unlike the prefilter it applies no threshold; doing that again would dim the
// glow at each level.
const char* const kBloomDownFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
    fragColor = vec4(c * 0.25, 1.0);
}
)";

// A three by three tent blur: the centre weighs 4, the four sides 2 each and the corners 1 each,
// together 16, hence the division. Even areas keep their brightness. A lone sample of value 16
// gives 4 at its own place, 2 beside it and 1 diagonally, which smooths the blocks of the smaller
// image. It reads only uSource, so adding the result to the larger level has to happen outside the
// shader.
const char* const kBloomUpFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb * 4.0;
    c += texture(uSource, vUv + uTexel * vec2(-1.0, 0.0)).rgb * 2.0;
    c += texture(uSource, vUv + uTexel * vec2(1.0, 0.0)).rgb * 2.0;
    c += texture(uSource, vUv + uTexel * vec2(0.0, -1.0)).rgb * 2.0;
    c += texture(uSource, vUv + uTexel * vec2(0.0, 1.0)).rgb * 2.0;
    c += texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
    fragColor = vec4(c / 16.0, 1.0);
}
)";

// The standard sRGB curves, each with a straight piece near black: step picks the power curve from
// the threshold upward, per channel. Linear 0.5 encodes to about 0.735, while 0.002 takes the
// straight piece and becomes 0.0258. The clamp keeps pow away from negative bases, whose result
// GLSL leaves undefined, and it also cuts values above 1, so anything brighter must be tone mapped
// before encoding.
const char* const kColorSpace = R"(
vec3 EncodeSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 DecodeSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
)";

// Every full-screen effect in one pass; the defines choose which run.
const char* const kCompositeFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform sampler2D uBloom;
uniform sampler2D uGrain;
uniform vec2 uResolution;
uniform float uExposure;
uniform float uBloomIntensity;
uniform vec4 uVignette;     // x: intensity, y: smoothness
uniform vec4 uGrainParams;  // xy: offset, zw: scale
uniform float uGrainIntensity;
uniform vec4 uBcg;          // x: brightness factor, y: contrast factor, z: 1 / gamma
uniform float uTechnicolor;
uniform float uFrost;
uniform float uFrostPhase;  // seconds of frames shown, for the shimmer and the grain
layout(location = 0) out vec4 fragColor;

float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float ValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(i), b = Hash(i + vec2(1.0, 0.0)), c = Hash(i + vec2(0.0, 1.0)), d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

vec3 Aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec2 uv = vUv;
#ifdef FROST
    // Rime creeps in from the edges. Its crystals are a few pixels across at most, so at any
    // size of screen it reads as a fine frost and never as enlarged blocks.
    float strength = clamp(uFrost / 12.6, 0.0, 1.0);
    vec2 centred = vUv * 2.0 - 1.0;
    vec2 aspect = vec2(uResolution.x / uResolution.y, 1.0);
    float radius = length(centred * aspect) / length(aspect);  // 0 at the centre, 1 in a corner
    vec2 px = floor(vUv * uResolution);
    float crystals = ValueNoise(px / 2.5) * 0.45 + ValueNoise(px / 7.0 + 19.0) * 0.35 + Hash(px * 0.00731) * 0.2;
    float rim = smoothstep(0.62, 1.02, radius + (ValueNoise(vUv * 9.0) - 0.5) * 0.16);
    float cover = rim * strength;
    uv += (crystals - 0.5) * 0.004 * cover;
    // Chromatic shimmer: near the rim red and blue come apart along the radius, wavering.
    vec2 shimmer = centred * cover * (0.004 + 0.0025 * sin(uFrostPhase * 5.0 + radius * 14.0));
    vec3 c = vec3(texture(uSource, uv + shimmer).r, texture(uSource, uv).g, texture(uSource, uv - shimmer).b);
#else
    vec3 c = texture(uSource, uv).rgb;
#endif
#ifdef BLOOM
    c += texture(uBloom, uv).rgb * uBloomIntensity;
#endif
#ifdef TONEMAP
    c = Aces(c * uExposure);
#endif
    c = EncodeSrgb(c);
#ifdef TECHNICOLOR
    // Three-strip look: each channel keeps what the other two do not also carry.
    vec3 strips = vec3(c.r - (c.g + c.b) * 0.5, c.g - (c.r + c.b) * 0.5, c.b - (c.r + c.g) * 0.5);
    vec3 tech = clamp(c + strips * vec3(1.0, 1.2, 0.9) - vec3(0.0, 0.03, 0.06), 0.0, 1.0);
    tech = mix(vec3(dot(tech, vec3(0.299, 0.587, 0.114))), tech, 1.3);
    c = mix(c, clamp(tech, 0.0, 1.0), uTechnicolor);
#endif
#ifdef BRIGHTNESS
    c *= uBcg.x;
    c = (c - 0.5) * uBcg.y + 0.5;
    if (uBcg.z != 1.0) c = pow(max(c, 0.0), vec3(uBcg.z));
#endif
#ifdef FROST
    // Cold and drained: the colour ebbs toward a blue-grey, the more so near the rim, under a
    // fine grain that changes every frame; then the rime itself, brightest on its crystals.
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(c, grey * vec3(0.86, 0.95, 1.08), strength * (0.6 + 0.35 * rim));
    c += (Hash(px * 0.00731 + fract(uFrostPhase * 0.618)) - 0.5) * 0.08 * strength;
    vec3 ice = vec3(0.76, 0.86, 0.97) + (crystals - 0.5) * 0.22;
    c = mix(c, ice, cover * (0.4 + 0.55 * smoothstep(0.3, 0.8, crystals)));
#endif
#ifdef VIGNETTE
    vec2 d = (vUv - 0.5) * vec2(uResolution.x / uResolution.y, 1.0);
    float vignette = smoothstep(0.8, 0.8 - max(uVignette.y, 0.01), length(d) * (0.7 + uVignette.x));
    c *= mix(1.0, vignette, clamp(uVignette.x, 0.0, 1.0));
#endif
#ifdef GRAIN
    float g = texture(uGrain, vUv * uGrainParams.zw + uGrainParams.xy).r - 0.5;
    c += g * uGrainIntensity * (1.0 - 0.5 * dot(c, vec3(0.333)));
#endif
#ifndef FINAL
    c = DecodeSrgb(c);
#endif
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Positions are in the units of uScreenSize, with the origin at the top left and y downward, while
// clip space has y upward, hence the flipped sign. With a screen size of 1280 by 720, (320, 180)
// lands at (-0.5, 0.5). Depth is a constant 0, so depth cannot order sprites among themselves; the
// order of drawing has to.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0, 0.0, 1.0);
}
)";

// The tint is multiplied in while the colour is still linear, and only then encoded. Alpha is
// coverage rather than light, so it stays unencoded. The target must take sRGB values as they are,
// because a second encoding would wash the picture out.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    fragColor = vec4(EncodeSrgb(c.rgb), c.a);
}
)";

// One shader's recipe. The pieces are pointers to the constants above, so nothing is copied or
// owned until ComposeShader joins them.
struct Source {
    const char* name;
    // Joined in the order given. GLSL needs a function declared before its use, so helpers come
    // before the piece that holds main.
    std::vector<const char*> vertex;
    std::vector<const char*> fragment;
    // Goes into both stages right after the version prelude; each define carries its own line
    // break, and the text may be empty.
    const char* defines;
};

// Holds the material shaders and the renderer's passes alike. "lit" and "pbr" share every piece
// and differ only in the PBR define, as "unlit" and "mirror" differ in MIRROR, so an edit to a
// shared piece touches both. kSkinning can stand in front of the mesh and shadow shaders at no
// cost, because it is empty unless SKINNED is defined. The unlit pair can go without kLights since
// its functions are called only under LIT.
const std::vector<Source>& Sources() {
    static const std::vector<Source> sources = {
        {"lit", {kLights, kSkinning, kMeshVertex}, {kLights, kFog, kLitFragment}, "#define LIT\n"},
        {"pbr", {kLights, kSkinning, kMeshVertex}, {kLights, kFog, kLitFragment}, "#define LIT\n#define PBR\n"},
        {"unlit", {kSkinning, kMeshVertex}, {kFog, kUnlitFragment}, ""},
        {"mirror", {kSkinning, kMeshVertex}, {kFog, kUnlitFragment}, "#define MIRROR\n"},
        {"shadow", {kSkinning, kShadowVertex}, {kShadowFragment}, ""},
        {"skybox", {kFullscreenVertex}, {kSkyboxFragment}, ""},
        {"copy", {kFullscreenVertex}, {kCopyFragment}, ""},
        {"bloomPrefilter", {kFullscreenVertex}, {kBloomPrefilterFragment}, ""},
        {"bloomDown", {kFullscreenVertex}, {kBloomDownFragment}, ""},
        {"bloomUp", {kFullscreenVertex}, {kBloomUpFragment}, ""},
        {"composite", {kFullscreenVertex}, {kColorSpace, kCompositeFragment}, ""},
        {"sprite", {kSpriteVertex}, {kColorSpace, kSpriteFragment}, ""},
    };
    return sources;
}

// The index is the bit number in ShaderFeature, so the order must follow that enum: entry 3,
// VIGNETTE, belongs to 1u << 3. The twelve names fill all the bits below kPixelLightShift; one
// more switch needs its name here and the shift raised, or it would run into the light count.
const char* const kFeatureNames[] = {"SHADOWS", "BLOOM",      "TONEMAP", "VIGNETTE", "GRAIN",  "BRIGHTNESS",
                                     "TECHNICOLOR", "FROST", "FINAL", "LIGHTMAP", "CUTOUT", "SKINNED"};

}  // namespace

// Builds one common head and puts each stage's pieces behind it. The outputs are replaced only
// when the name is found; an unknown name returns false and leaves them untouched. Nothing is
// compiled here, so mistakes in the GLSL only show up in CreateProgram.
bool ComposeShader(std::string_view shader, GraphicsApi api, unsigned features, std::string& vertex,
                   std::string& fragment) {
    // The light count sits above the switches: kFeatureLightmap | PixelLightFeature(1) is 512 +
    // 4096 = 4608, and 4608 >> 12 gives 1.
    const unsigned pixelLights = features >> kPixelLightShift;
    // Leaves the twelve switch bits; 4608 & 4095 is 512, the lightmap alone.
    features &= (1u << kPixelLightShift) - 1u;
    for (const Source& s : Sources()) {
        if (shader != s.name) continue;
        // Any API other than OpenGles30 gets the desktop prelude. It must stay the first text in
        // the head, ahead of the defines.
        std::string head = api == GraphicsApi::OpenGles30 ? kPreludeEs : kPreludeGl;
        head += s.defines;
        // With no count given, kLights falls back to PIXEL_LIGHTS 0, and every light is then added
        // per vertex.
        if (pixelLights) head += "#define PIXEL_LIGHTS " + std::to_string(pixelLights) + "\n";
        // A switch the shader never tests is only an unused define, but it still makes a separate
        // variant in ShaderCache, whose key is the full feature set.
        for (unsigned bit = 0; bit < std::size(kFeatureNames); ++bit)
            if (features & (1u << bit)) head += std::string("#define ") + kFeatureNames[bit] + "\n";
        // Both stages start from the same head, because the defines decide which values pass
        // between them. Were PBR or CUTOUT set in the fragment stage alone, vTangent or vUv would
        // have no matching output and the program would not link.
        vertex = head;
        for (const char* part : s.vertex) vertex += part;
        fragment = head;
        for (const char* part : s.fragment) fragment += part;
        return true;
    }
    return false;
}

}  // namespace nc
