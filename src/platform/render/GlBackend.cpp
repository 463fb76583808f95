// OpenGL 3.3 core back end (libepoxy). Shaders keep to what GLSL ES 3.00
// also has, so the phone port changes only the version line.
//
// Passes: sun shadow map (instanced depth) → opaque lit meshes (instanced)
// → transparent meshes (depth, then colour; back to front) → billboards
// (particles, rain) → world labels → UI.
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/render/FramePlan.h"
#include "platform/render/Renderer.h"

namespace tb {
namespace {

// Draws a FramePlan with OpenGL. Initialize settles the quality, links four programs and creates
// the shadow map and the streamed buffers; it has to succeed before anything is drawn. Render and
// RenderToPixels both go through Draw, which uploads the frame's instances once and then runs the
// passes in a fixed order, later ones relying on depth and state left by earlier ones. Window
// frames may take a detour through a multisampled target and are paced by a fence, while offscreen
// frames are read back and flipped.
constexpr const char* kVersion = "#version 330 core\n";

// Locations 3 to 6 are the columns of the instance's world matrix and 7 is its tint, as
// BindInstances lays them out. Ambient light blends by the normal's height: n.y of 1 gives uSky,
// -1 gives uGround, 0 an even mix. The shadow lookup point is pushed out along the normal, so that
// a surface is less likely to shadow itself. Keep the gl_Position arithmetic the same as in
// kDepthVs, or the depths of the two programs may differ and the depth prepass would reject lit
// pixels.
constexpr const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColor;   // linear, times intensity
uniform vec3 uSky;        // linear, times intensity
uniform vec3 uGround;
uniform float uUnlit;
// Faces are flat-shaded (all three vertices carry the face normal), so
// the light of a face is one value: it is worked out here, once per
// vertex, and only the sun's shadow and the fog are left to each pixel.
flat out vec3 vAmbient;  // linear: the colour under the ambient light (all of it when unlit)
flat out vec3 vSun;      // linear: what the sun adds where it is not shadowed
flat out float vAlpha;
out vec3 vWorld;
out vec4 vShadow;
invariant gl_Position;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 world = m * vec4(aPos, 1.0);
    mat3 a = mat3(m);
    // Cofactor matrix: the normal transform, right for any scale.
    mat3 nm = mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1]));
    vec3 n = normalize(nm * aNormal);
    vec3 color = pow(max(aColor.rgb * iTint.rgb, vec3(0.0)), vec3(2.2));
    if (uUnlit < 0.5) {
        vAmbient = color * mix(uGround, uSky, n.y * 0.5 + 0.5);
        vSun = color * uSunColor * max(dot(n, uSunDir), 0.0);
    } else {
        vAmbient = color;
        vSun = vec3(0.0);
    }
    vAlpha = aColor.a * iTint.a;
    vWorld = world.xyz;
    vShadow = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// SHADOW_TAPS comes from a define that Initialize adds; a value other than 4 selects the 3x3
// kernel. Points outside the shadow map count as sunlit, and the small cut in p.z keeps a surface
// from shadowing itself through rounding. The 2x2 taps lie 0.6 texels either side of the centre,
// the 3x3 taps 1.2 texels apart. Unlit meshes skip both shadow and fog. Light is summed in linear
// space and encoded with 1/2.2 at the very end.
constexpr const char* kLitFs = R"(
flat in vec3 vAmbient;
flat in vec3 vSun;
flat in float vAlpha;
in vec3 vWorld;
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;  // in shadow-map uv
uniform vec3 uCameraPos;
uniform vec3 uFogColor;      // linear
uniform vec3 uFog;           // start, 1 / (end - start), on
uniform float uUnlit;
layout(location = 0) out vec4 fragColor;

float SunVisibility() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (uShadowOn < 0.5 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    p.z -= 0.0015;
#if SHADOW_TAPS == 4
    // 2x2 taps, each a bilinear 2x2 comparison, on a map of half the
    // resolution: about the same penumbra for less than half the reads.
    float sum = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            sum += texture(uShadowMap, vec3(p.xy + (vec2(float(x), float(y)) - 0.5) * uShadowTexel * 1.2, p.z));
    return sum / 4.0;
#else
    // 3x3 taps, each a bilinear 2x2 comparison: a soft, wide penumbra.
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.2, p.z));
    return sum / 9.0;
#endif
}

void main() {
    vec3 color = vAmbient;
    if (uUnlit < 0.5) {
        color += vSun * SunVisibility();
        float f = clamp((length(vWorld - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2)), vAlpha);
}
)";

// Serves two passes: uLightViewProj receives the light's matrix for the shadow map and the
// camera's for the depth prepass. The instance columns keep locations 3 to 6, so the meshes'
// vertex arrays work here unchanged.
constexpr const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
invariant gl_Position;  // the same depths as the lit program's, for the camera's depth pass
void main() {
    gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

// Depth only: no colour is written, so a software rasteriser can skip
// shading the map's pixels altogether.
constexpr const char* kDepthFs = R"(
void main() {}
)";

// Positions arrive in world space with the quads already turned to the camera, so the
// view-projection is the one transform left.
constexpr const char* kBillboardVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUvMode;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vUvMode;
out vec4 vColor;
void main() {
    vUvMode = aUvMode;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The look number in vUvMode.z is a float, so it is compared halfway between the whole values 0, 1
// and 2. A disc is opaque out to 0.55 of its radius and gone at 1. A streak has full alpha at uv
// (0.5, 1) and none at its sides or at uv.y 0. Nearly invisible pixels are dropped, which saves
// blending them.
constexpr const char* kBillboardFs = R"(
in vec3 vUvMode;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec2 uv = vUvMode.xy;
    float alpha;
    vec3 rgb = vColor.rgb;
    if (vUvMode.z < 0.5) {            // soft disc
        float r = length(uv * 2.0 - 1.0);
        alpha = 1.0 - smoothstep(0.55, 1.0, r);
    } else if (vUvMode.z < 1.5) {     // rain streak: thin in the middle, fading tail
        alpha = (1.0 - abs(uv.x * 2.0 - 1.0)) * uv.y;
    } else {                          // texture region
        vec4 t = texture(uTexture, uv);
        rgb *= t.rgb;
        alpha = t.a;
    }
    alpha *= vColor.a;
    if (alpha < 0.004) discard;
    fragColor = vec4(rgb, alpha);
}
)";

// Used for world labels and for the screen UI; the two differ in the uMatrix that Draw sets.
// Locations must match the uiVao_ setup in Initialize.
constexpr const char* kUiVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aBorder;
layout(location = 6) in vec4 aParams;
uniform mat4 uMatrix;
out vec2 vUv;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vColor;
out vec4 vBorder;
out vec4 vParams;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vHalf = aHalf;
    vColor = aColor;
    vBorder = aBorder;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vColor;
in vec4 vBorder;
in vec4 vParams;   // radius, border width, fill amount, mode
uniform sampler2D uImage;
uniform sampler2D uCoverage;
layout(location = 0) out vec4 fragColor;

float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    float radius = vParams.x;
    float border = vParams.y;
    float fill = vParams.z;
    float mode = vParams.w;
    vec4 color = vColor;
    if (mode > 1.5) {
        color.a *= texture(uCoverage, vUv).r;
    } else if (mode > 0.5) {
        color *= texture(uImage, vUv);
    }
    float d = RoundBox(vLocal, vHalf, radius);
    float aa = max(fwidth(d), 1e-4);
    if (border > 0.0) {
        float inner = clamp(0.5 + (d + border) / aa, 0.0, 1.0);
        color = mix(color, vBorder, inner);
    }
    color.a *= clamp(0.5 - d / aa, 0.0, 1.0);
    if (fill < 1.0) {
        // Clockwise from the top (screen y grows downwards).
        float t = atan(vLocal.x, -vLocal.y) / 6.2831853 + 0.5;
        t = fract(t + 0.5);
        if (t > fill) discard;
    }
    if (color.a < 0.002) discard;
    fragColor = color;
}
)";

// Returns a shader the caller must delete, or 0 with the driver's log in `error`; a failed shader
// is deleted here.
GLuint Compile(GLenum type, const char* body, const std::string& defines, std::string& error) {
    GLuint s = glCreateShader(type);
    // GLSL wants the #version line before anything else, and the defines must come before the body
    // that tests them.
    const char* parts[3] = {kVersion, defines.c_str(), body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("Shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two bodies that share the same defines. Returns 0 with `error` set on
// failure, having freed whatever was made on the way.
GLuint Link(const char* vs, const char* fs, std::string& error, const std::string& defines = {}) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, defines, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is merely marked by this call and goes away with the program, so no
    // shader names need to be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("Shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

glm::vec3 ToLinear(const glm::vec3& c) {
    return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)};
}

// With a buffer bound, OpenGL reads these pointer arguments as byte offsets into it, hence the
// cast from a count.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Mesa's CPU rasterisers (and the old names of others) as GL_RENDERER
// reports them: every pixel they draw costs CPU time.
bool IsSoftwareRenderer(std::string name) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Searched as substrings, since a renderer string can carry more than the bare name, such as
    // version details.
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// Owns the OpenGL objects behind mesh and texture ids and the targets and buffers shared by the
// passes. Its calls work on the current context, so that context must be the same from Initialize
// to destruction.
class GlBackend final : public RenderBackend {
public:
    ~GlBackend() override { Release(); }

    // Fills `quality` with the resolved settings before creating anything. On failure it returns
    // false with `error` set and may leave objects behind; Release frees those later.
    bool Initialize(const RenderQuality& wanted, RenderQuality& quality, std::string& error) override {
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        quality.softwareGl = IsSoftwareRenderer(name ? name : "");
        // Zero is a real choice here and turns multisampling off; a negative value picks the
        // default, 4 samples on hardware and none on a software renderer.
        quality.msaaSamples = wanted.msaaSamples >= 0 ? wanted.msaaSamples : (quality.softwareGl ? 0 : 4);
        if (quality.msaaSamples > 0) {
            GLint most = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &most);
            quality.msaaSamples = std::min(quality.msaaSamples, static_cast<int>(most));
            // A single sample is the same as ordinary drawing, so it is treated as off and saves
            // the extra target and the resolve.
            if (quality.msaaSamples < 2) quality.msaaSamples = 0;
        }
        // Zero or below picks the default size. Other requests are held to 256 to 8192, so 100
        // becomes 256.
        quality.shadowMapSize = std::clamp(
            wanted.shadowMapSize > 0 ? wanted.shadowMapSize : (quality.softwareGl ? 1024 : 2048), 256, 8192);
        // The shader has two kernels, so requests are rounded to one of them: 1 to 4 give 4 taps,
        // 5 or more give 9.
        quality.shadowTaps = wanted.shadowTaps > 0 ? (wanted.shadowTaps <= 4 ? 4 : 9) : (quality.softwareGl ? 4 : 9);
        // A CPU rasteriser pays for every shaded pixel, so the depth goes
        // down first there; graphics hardware rejects hidden pixels itself.
        quality.depthPrepass = wanted.depthPrepass >= 0 ? (wanted.depthPrepass > 0 ? 1 : 0) : (quality.softwareGl ? 1 : 0);
        // Drawing reads this copy. EnsureMultisampleTarget may later set its sample count to 0.
        quality_ = quality;
        Log::Info("Renderer on {}: {}x multisampling, {} shadow map, {} shadow taps{}", name ? name : "?",
                  quality.msaaSamples, quality.shadowMapSize, quality.shadowTaps,
                  quality.depthPrepass ? ", depth first" : "");

        // Choosing the kernel at compile time spares the pixel shader a branch. Link hands the
        // define to both stages, and the vertex shader makes no use of it.
        const std::string litDefines = "#define SHADOW_TAPS " + std::to_string(quality.shadowTaps) + "\n";
        // The lit program is the first object created, and Release takes a nonzero lit_ as the
        // sign that there is something to free. Keep it first, or an early failure would leave
        // objects undeleted.
        if (!(lit_ = Link(kLitVs, kLitFs, error, litDefines))) return false;
        if (!(depth_ = Link(kDepthVs, kDepthFs, error))) return false;
        if (!(billboard_ = Link(kBillboardVs, kBillboardFs, error))) return false;
        if (!(ui_ = Link(kUiVs, kUiFs, error))) return false;
        auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        // Filled by position, so this order must match the members of Uniforms. They are all
        // GLint, so a swapped pair would still compile and send values to the wrong uniform.
        u_ = {loc(lit_, "uViewProj"),  loc(lit_, "uLightViewProj"), loc(lit_, "uNormalOffset"), loc(lit_, "uSunDir"),
              loc(lit_, "uSunColor"),  loc(lit_, "uSky"),            loc(lit_, "uGround"),       loc(lit_, "uShadowMap"),
              loc(lit_, "uShadowOn"),  loc(lit_, "uShadowTexel"),    loc(lit_, "uCameraPos"),    loc(lit_, "uFogColor"),
              loc(lit_, "uFog"),       loc(lit_, "uUnlit"),          loc(depth_, "uLightViewProj"),
              loc(billboard_, "uViewProj"), loc(billboard_, "uTexture"), loc(ui_, "uMatrix"), loc(ui_, "uImage"),
              loc(ui_, "uCoverage")};

        // One instance buffer serves all meshes; Draw refills it for each frame.
        glGenBuffers(1, &instanceVbo_);

        // Shadow map: depth texture with hardware comparison (bilinear PCF).
        shadowSize_ = quality.shadowMapSize;
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The shader reads this through sampler2DShadow, which needs comparison mode. With
        // GL_LEQUAL below, a read gives 1 where the pixel is no farther from the sun than the
        // stored depth, meaning lit, and linear filtering blends neighbouring results.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // There is no colour attachment. Without these two calls the framebuffer would count as
        // incomplete in OpenGL 3.3.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            error = "The shadow map framebuffer is not supported";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // Billboards and UI: streamed vertex and index buffers.
        glGenVertexArrays(1, &billboardVao_);
        glGenBuffers(1, &billboardVbo_);
        glGenBuffers(1, &billboardIbo_);
        glBindVertexArray(billboardVao_);
        glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
        // The index buffer binding is stored in the vertex array, so Draw can refill the indices
        // after binding just the array. The GL_ARRAY_BUFFER binding is not stored there and has to
        // be repeated.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), Offset(offsetof(BillboardVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), Offset(offsetof(BillboardVertex, uvMode)));
        glEnableVertexAttribArray(2);
        // The packed colour is read as four bytes in memory order and scaled from 0..255 to 0..1,
        // so 128 arrives as about 0.502.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BillboardVertex), Offset(offsetof(BillboardVertex, color)));

        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glGenBuffers(1, &uiIbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
        // Locations 0 to 6 follow the inputs of kUiVs; a change to UiVertex or to the shader has
        // to be made in both places and here.
        const GLsizei st = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, Offset(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, st, Offset(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, Offset(offsetof(UiVertex, local)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, st, Offset(offsetof(UiVertex, halfSize)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, Offset(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, Offset(offsetof(UiVertex, borderColor)));
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, st, Offset(offsetof(UiVertex, params)));
        glBindVertexArray(0);

        // 1×1 white stand-ins so every sampler always has a texture.
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteRgba_);
        glBindTexture(GL_TEXTURE_2D, whiteRgba_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        SetSampling(true);
        glGenTextures(1, &whiteR8_);
        glBindTexture(GL_TEXTURE_2D, whiteR8_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, white);
        SetSampling(true);
        glBindTexture(GL_TEXTURE_2D, 0);
        // OpenGL holds an error until it is asked for, so this one check covers the calls above,
        // and also an error that was pending before Initialize.
        GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
            return false;
        }
        return true;
    }

    // Meshes live in a vector indexed by id. Slots skipped by a higher id keep vao 0, which the
    // draw loops pass over.
    void UploadMesh(MeshId id, const MeshData& mesh) override {
        if (meshes_.size() <= id) meshes_.resize(id + 1);
        GpuMesh& m = meshes_[id];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, color)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Attributes 3 to 7 advance once per instance, not per vertex. Their pointers are left
        // unset here because the starting offset changes from draw to draw; BindInstances sets
        // them.
        for (GLuint i = 3; i <= 7; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindVertexArray(0);
        // There is no index buffer: the vertices are drawn in order, three to a triangle.
        m.vertexCount = static_cast<GLsizei>(mesh.vertices.size());
    }

    // Expects tightly packed rows, one byte per pixel for R8 and four otherwise. Null `pixels`
    // reserves the storage without defined contents, to be filled through UpdateTexture.
    void UploadTexture(TextureId id, int w, int h, TextureFormat format, const uint8_t* pixels, bool smooth) override {
        GpuTexture t;
        t.format = format;
        t.width = w;
        t.height = h;
        glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        // The default alignment of 4 would read a 5 pixel wide R8 row as 8 bytes and shear the
        // picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (format == TextureFormat::R8)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // Needed even for default-looking textures: OpenGL's initial minifying filter expects
        // mipmaps, and without them the texture would be incomplete.
        SetSampling(smooth);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_[id] = t;
    }

    // Replaces a rectangle whose pixels must be in the format the texture was created with.
    // Unknown ids and null pixels are ignored; the rectangle must lie inside the texture, or
    // OpenGL rejects the update.
    void UpdateTexture(TextureId id, int x, int y, int w, int h, const uint8_t* pixels) override {
        auto it = textures_.find(id);
        if (it == textures_.end() || !pixels) return;
        glBindTexture(GL_TEXTURE_2D, it->second.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool r8 = it->second.format == TextureFormat::R8;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Once the id is gone, TextureName falls back to white for it, so a plan that still names it
    // draws untextured.
    void DestroyTexture(TextureId id) override {
        auto it = textures_.find(id);
        if (it == textures_.end()) return;
        glDeleteTextures(1, &it->second.name);
        textures_.erase(it);
    }

    // Draws to framebuffer 0 and leaves a fence behind for the next call to wait on.
    void Render(const FramePlan& plan) override {
        // At most one frame queued behind the one being drawn: a driver
        // that draws on the CPU (llvmpipe) would otherwise keep recording
        // frames ahead of its rasteriser, holding the data of each.
        if (frameFence_) {
            // The timeout is in nanoseconds, so the wait lasts at most one second and drawing then
            // goes on regardless. The flush bit makes sure the fence has been sent to the driver;
            // otherwise it might not be reached.
            glClientWaitSync(frameFence_, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
            glDeleteSync(frameFence_);
            frameFence_ = nullptr;
        }
        Draw(plan, 0);
        frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }

    // Keeps one offscreen target between calls and reallocates it when the size changes. Returns
    // false for an empty size or a target the driver refuses; `rgba` is then untouched.
    bool RenderToPixels(const FramePlan& plan, std::vector<uint8_t>& rgba) override {
        if (plan.width <= 0 || plan.height <= 0) return false;
        if (offW_ != plan.width || offH_ != plan.height) {
            if (!offFbo_) {
                glGenFramebuffers(1, &offFbo_);
                glGenTextures(1, &offColor_);
                glGenRenderbuffers(1, &offDepth_);
            }
            glBindTexture(GL_TEXTURE_2D, offColor_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, plan.width, plan.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            SetSampling(false);
            glBindRenderbuffer(GL_RENDERBUFFER, offDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, plan.width, plan.height);
            glBindFramebuffer(GL_FRAMEBUFFER, offFbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offColor_, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offDepth_);
            bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!complete) return false;
            // The size is recorded once the target is known to be complete, so after a refusal the
            // next call sets it up again.
            offW_ = plan.width;
            offH_ = plan.height;
        }
        // A nonzero framebuffer makes Draw skip multisampling, which matters because glReadPixels
        // cannot read colour from a multisampled target.
        Draw(plan, offFbo_);
        std::vector<uint8_t> raw(static_cast<size_t>(plan.width) * plan.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offFbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reading into client memory waits until the drawing has finished, so this call stalls the
        // caller.
        glReadPixels(0, 0, plan.width, plan.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        rgba.resize(raw.size());
        // OpenGL returns the bottom row first, so rows are copied in reverse: at height 3, output
        // row 0 comes from raw row 2.
        const size_t row = static_cast<size_t>(plan.width) * 4;
        for (int y = 0; y < plan.height; ++y)
            std::memcpy(rgba.data() + row * y, raw.data() + row * (plan.height - 1 - y), row);
        return true;
    }

private:
    // A vao of 0 marks a slot with no mesh uploaded.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei vertexCount = 0;
    };
    // The format is remembered because UpdateTexture receives pixels without being told their
    // layout.
    struct GpuTexture {
        GLuint name = 0;
        TextureFormat format = TextureFormat::Rgba8;
        int width = 0, height = 0;
    };
    // Locations are looked up once after linking. They belong to different programs, and glUniform
    // acts on the program in use, so the matching one must be bound before a member is used.
    struct Uniforms {
        GLint viewProj, lightViewProj, normalOffset, sunDir, sunColor, sky, ground, shadowMap, shadowOn, shadowTexel,
            cameraPos, fogColor, fog, unlit, depthLightViewProj, bbViewProj, bbTexture, uiMatrix, uiImage, uiCoverage;
    };

    // Acts on whichever texture is bound to GL_TEXTURE_2D, so call it between binding and
    // unbinding. Clamping keeps the opposite edge from bleeding in when filtering at a border.
    static void SetSampling(bool smooth) {
        GLint f = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Unknown ids give a white texture of the matching kind. White multiplies by 1, so the draw
    // keeps its own colour and alpha.
    GLuint TextureName(TextureId id, bool coverage) const {
        auto it = textures_.find(id);
        if (it != textures_.end()) return it->second.name;
        return coverage ? whiteR8_ : whiteRgba_;
    }

    // Points attributes 3 to 7 of the bound vertex array at a run of instances, so the mesh's
    // array must be bound first. OpenGL 3.3 has no draw call that takes a first instance, hence
    // the new pointers for each range.
    void BindInstances(size_t firstInstance) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // An InstanceData is 80 bytes, a 64 byte matrix and a 16 byte tint. For instance 3 the
        // base is 240, the columns start at 240, 256, 272 and 288, and the tint at 304.
        const size_t base = firstInstance * sizeof(InstanceData);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), Offset(base + i * 16));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), Offset(base + 64));
    }

    // Each batch was uploaded as viewOnly, viewAndShadow, shadowOnly: the
    // colour pass draws the first two ranges, the shadow pass the last two.
    void DrawMeshes(const FramePlan& plan, bool shadowPass, GLint unlitLoc) {
        // Counts instances in the order Draw uploaded them; the two loops over plan.opaque must
        // stay in step.
        size_t first = 0;
        for (size_t i = 0; i < plan.opaqueCount; ++i) {
            const MeshBatch& b = plan.opaque[i];
            // With 2 viewOnly, 3 viewAndShadow and 4 shadowOnly instances, the colour pass draws 5
            // from offset 0 and the shadow pass 7 from offset 2. The shared group sits in the
            // middle so that both ranges are unbroken.
            const size_t start = shadowPass ? first + b.viewOnly.size() : first;
            const size_t n = shadowPass ? b.ShadowCount() : b.ViewCount();
            if (n > 0 && b.mesh < meshes_.size() && meshes_[b.mesh].vao) {
                const GpuMesh& m = meshes_[b.mesh];
                glBindVertexArray(m.vao);
                BindInstances(start);
                // Depth passes give -1, as their program has no such uniform.
                if (unlitLoc >= 0) glUniform1f(unlitLoc, (b.flags & kDrawUnlit) ? 1.0f : 0.0f);
                glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount, static_cast<GLsizei>(n));
            }
            // Advances for skipped batches too, because their instances are in the buffer as well;
            // in the example above the next batch starts at 9.
            first += b.Total();
        }
    }

    // The multisampled picture the window's frames are drawn into and
    // resolved from; false (drawing straight to the window) when refused.
    bool EnsureMultisampleTarget(int width, int height) {
        // Called for each window frame, so an unchanged size returns at once.
        if (msaaW_ == width && msaaH_ == height) return msaaFbo_ != 0;
        if (!msaaFbo_) {
            glGenFramebuffers(1, &msaaFbo_);
            glGenRenderbuffers(1, &msaaColor_);
            glGenRenderbuffers(1, &msaaDepth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        // Colour and depth must have the same sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, quality_.msaaSamples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, quality_.msaaSamples, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        msaaW_ = width;
        msaaH_ = height;
        if (!complete) {
            Log::Warn("{}x multisampling is not available; drawing without it", quality_.msaaSamples);
            // With the count at 0 Draw stops asking for this target, so the warning is logged once
            // and later frames go straight to the window.
            quality_.msaaSamples = 0;
            ReleaseMultisampleTarget();
            return false;
        }
        return true;
    }

    void ReleaseMultisampleTarget() {
        if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
        if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
        if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
        // Clearing the names makes a second call harmless and lets EnsureMultisampleTarget see
        // that there is no target.
        msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    }

    // Draws the whole plan into `window`, where 0 is the window's own framebuffer and other values
    // are offscreen ones. The steps depend on their order: the shadow map must exist before lit
    // meshes read it, and solid depth must be in place before blended passes test against it.
    void Draw(const FramePlan& plan, GLuint window) {
        const Environment& env = plan.environment;
        const glm::mat4 viewProj = plan.camera.projection * plan.camera.view;
        // The window's frames go through the multisampled picture when
        // there is one; offscreen targets (icons) are drawn as they are.
        const bool resolve = window == 0 && quality_.msaaSamples > 0 && EnsureMultisampleTarget(plan.width, plan.height);
        const GLuint target = resolve ? msaaFbo_ : window;

        // All instances of the frame in one upload: opaque batches, then
        // the transparent draws.
        instances_.clear();
        for (size_t i = 0; i < plan.opaqueCount; ++i) {
            const MeshBatch& b = plan.opaque[i];
            instances_.insert(instances_.end(), b.viewOnly.begin(), b.viewOnly.end());
            instances_.insert(instances_.end(), b.viewAndShadow.begin(), b.viewAndShadow.end());
            instances_.insert(instances_.end(), b.shadowOnly.begin(), b.shadowOnly.end());
        }
        // Transparent draw i is found at this base plus i, which holds even when the loop below
        // skips some of them.
        const size_t transparentBase = instances_.size();
        for (const auto& t : plan.transparent) instances_.push_back(t.instance);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Giving the buffer new storage each frame lets the driver keep the old data for drawing
        // still in progress instead of waiting for it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)),
                     instances_.empty() ? nullptr : instances_.data(), GL_STREAM_DRAW);

        // Clears obey the scissor box and the write masks, so these are put into a known state
        // before the first clear.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // Equal depths must pass: the lit pass after the depth prepass and the second draw of a
        // transparent mesh both meet exactly the depth already stored. GL_LESS would make them
        // vanish.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        // With nothing opaque there is nothing to cast, so the pass is skipped and the shader is
        // told through uShadowOn to treat pixels as sunlit.
        const bool shadows = env.sun.castShadows && plan.opaqueCount > 0;
        if (shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glViewport(0, 0, shadowSize_, shadowSize_);
            // Only the part lit pixels can read is cleared and drawn; the
            // rest of the map keeps whatever it held and is never looked at.
            const glm::vec4& area = plan.shadowArea;
            // Maps clip space -1..1 to texels: on a 2048 map, -0.5 becomes 512 and 0.5 becomes
            // 1536. Minimums round down and maximums up, so texels touched in part are included.
            const float half = static_cast<float>(shadowSize_) * 0.5f;
            const int x0 = std::clamp(static_cast<int>(std::floor((area.x + 1.0f) * half)), 0, shadowSize_);
            const int y0 = std::clamp(static_cast<int>(std::floor((area.y + 1.0f) * half)), 0, shadowSize_);
            const int x1 = std::clamp(static_cast<int>(std::ceil((area.z + 1.0f) * half)), 0, shadowSize_);
            const int y1 = std::clamp(static_cast<int>(std::ceil((area.w + 1.0f) * half)), 0, shadowSize_);
            glEnable(GL_SCISSOR_TEST);
            // An empty area has its minimum above its maximum. A negative scissor size is an
            // OpenGL error, so it becomes zero and nothing is written.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_CULL_FACE);  // open shapes (planes, leaves) still cast
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depths away from the sun, more so on steep slopes, so that a
            // surface does not shadow itself in stripes.
            glPolygonOffset(1.5f, 3.0f);
            glUseProgram(depth_);
            glUniformMatrix4fv(u_.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(plan.lightViewProj));
            DrawMeshes(plan, true, -1);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_SCISSOR_TEST);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, plan.width, plan.height);
        glClearColor(env.clearColor.r, env.clearColor.g, env.clearColor.b, env.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // A left-handed camera reverses the winding seen on screen; without the switch, front
        // faces would be the ones culled.
        glFrontFace(plan.camera.leftHanded ? GL_CW : GL_CCW);

        glUseProgram(lit_);
        glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, glm::value_ptr(plan.lightViewProj));
        // The offset grows with the texel size: texels of 0.04 metres give 0.06 metres. Coarser
        // maps need more distance to avoid self-shadowing.
        glUniform1f(u_.normalOffset, plan.shadowTexel * 1.5f);
        // The sun's direction is the way its light travels, while the shader wants the way back to
        // it. A zero direction cannot be normalised and would spoil the lighting.
        glm::vec3 toSun = -glm::normalize(env.sun.direction);
        glUniform3fv(u_.sunDir, 1, glm::value_ptr(toSun));
        // The colour is made linear first and scaled afterwards, so that doubling the intensity
        // doubles the light.
        glm::vec3 sun = ToLinear(env.sun.color) * env.sun.intensity;
        glUniform3fv(u_.sunColor, 1, glm::value_ptr(sun));
        glm::vec3 sky = ToLinear(env.ambient.sky) * env.ambient.intensity;
        glm::vec3 ground = ToLinear(env.ambient.ground) * env.ambient.intensity;
        glUniform3fv(u_.sky, 1, glm::value_ptr(sky));
        glUniform3fv(u_.ground, 1, glm::value_ptr(ground));
        // The shadow map takes unit 1, billboards use 0 and the UI 2 and 3, so the passes do not
        // replace one another's textures. It is bound even with shadows off, as the lit program
        // still declares the sampler.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glUniform1i(u_.shadowMap, 1);
        glUniform1f(u_.shadowOn, shadows ? 1.0f : 0.0f);
        glUniform1f(u_.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
        glUniform3fv(u_.cameraPos, 1, glm::value_ptr(plan.camera.position));
        glm::vec3 fogColor = ToLinear(env.fog.color);
        glUniform3fv(u_.fogColor, 1, glm::value_ptr(fogColor));
        // The lower bound prevents a division by zero when start and end coincide; fog then rises
        // from nothing to full within a centimetre.
        float span = std::max(0.01f, env.fog.end - env.fog.start);
        // The division is done once here: fog from 20 to 70 sends 0.02, and a pixel 45 away gets
        // (45 - 20) * 0.02 = 0.5.
        glUniform3f(u_.fog, env.fog.start, 1.0f / span, env.fog.enabled ? 1.0f : 0.0f);
        if (quality_.depthPrepass) {
            // The depth program (the shadow pass's, given the camera's
            // matrix) writes the depth with no colour; both programs place
            // vertices with the same invariant sum, so the lit pass meets
            // exactly the depths laid down and shades only the nearest
            // surface of each pixel.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glUseProgram(depth_);
            glUniformMatrix4fv(u_.depthLightViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            DrawMeshes(plan, false, -1);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The final depths are already stored, so the lit pass tests against them without
            // writing.
            glDepthMask(GL_FALSE);
            // Uniform values stay with their program, so those set for the lit program above
            // survive the switch.
            glUseProgram(lit_);
            DrawMeshes(plan, false, u_.unlit);
            // Switched back on because the transparent meshes below write depth.
            glDepthMask(GL_TRUE);
        } else {
            DrawMeshes(plan, false, u_.unlit);
        }

        if (!plan.transparent.empty()) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up properly: 0.5 over 0.5 gives
            // 0.75. This matters for offscreen pictures, whose alpha is read back.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Drawn in the order given, so the plan must already be sorted from back to front. The
            // lit program and its uniforms are still in use.
            for (size_t i = 0; i < plan.transparent.size(); ++i) {
                const TransparentDraw& t = plan.transparent[i];
                if (t.mesh >= meshes_.size() || !meshes_[t.mesh].vao) continue;
                const GpuMesh& m = meshes_[t.mesh];
                glBindVertexArray(m.vao);
                BindInstances(transparentBase + i);
                glUniform1f(u_.unlit, (t.flags & kDrawUnlit) ? 1.0f : 0.0f);
                // The mesh goes down twice, first as depth alone and then in colour. The colour
                // draw therefore blends just the nearest surface, and the mesh's own rear parts do
                // not show through.
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount, 1);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount, 1);
            }
        }

        // Set here again because the block above is skipped when there are no transparent meshes.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        // Blended quads still test depth, so solid objects hide them, but they do not write it;
        // otherwise overlapping particles would cut holes in each other.
        glDepthMask(GL_FALSE);

        if (!plan.billboardBatches.empty()) {
            glUseProgram(billboard_);
            glUniformMatrix4fv(u_.bbViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform1i(u_.bbTexture, 0);
            glBindVertexArray(billboardVao_);
            glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.billboardVertices.size() * sizeof(BillboardVertex)),
                         plan.billboardVertices.data(), GL_STREAM_DRAW);
            // Fills billboardIbo_, which is reached through the vertex array bound above.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.billboardIndices.size() * 4),
                         plan.billboardIndices.data(), GL_STREAM_DRAW);
            glActiveTexture(GL_TEXTURE0);
            for (const auto& b : plan.billboardBatches) {
                glBindTexture(GL_TEXTURE_2D, TextureName(b.texture, false));
                // Indices are 4 bytes wide and the offset is in bytes, so a firstIndex of 6 gives
                // 24.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT, Offset(b.firstIndex * 4));
            }
        }

        glUseProgram(ui_);
        glUniform1i(u_.uiImage, 2);
        glUniform1i(u_.uiCoverage, 3);
        glBindVertexArray(uiVao_);
        if (!plan.labelBatches.empty()) {
            // Labels are placed in the world, so they use the camera's matrix with the UI program.
            glUniformMatrix4fv(u_.uiMatrix, 1, GL_FALSE, glm::value_ptr(viewProj));
            UploadUi(plan.labelVertices, plan.labelIndices);
            for (const auto& b : plan.labelBatches) {
                if (b.depthTest)
                    glEnable(GL_DEPTH_TEST);
                else
                    glDisable(GL_DEPTH_TEST);
                // A batch has one texture, which is either coverage or an image; the other slot
                // gets id 0.
                BindUiTextures(b.coverage ? 0 : b.texture, b.coverage ? b.texture : 0);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT, Offset(b.firstIndex * 4));
            }
        }

        const auto& commands = plan.ui.Commands();
        if (!commands.empty()) {
            // The UI lies on top of the scene and its commands cover one another purely by their
            // order.
            glDisable(GL_DEPTH_TEST);
            // Pixels, origin top-left, y down.
            glm::mat4 ortho(1.0f);
            // Turns pixels into clip space: at a width of 800, x of 0, 400 and 800 become -1, 0
            // and 1. The negative y scale puts pixel row 0 at the top.
            ortho[0][0] = 2.0f / static_cast<float>(plan.width);
            ortho[1][1] = -2.0f / static_cast<float>(plan.height);
            ortho[3][0] = -1.0f;
            ortho[3][1] = 1.0f;
            glUniformMatrix4fv(u_.uiMatrix, 1, GL_FALSE, glm::value_ptr(ortho));
            // Reuses the label buffers. The labels were already submitted, so replacing the data
            // does not change them.
            UploadUi(plan.ui.Vertices(), plan.ui.Indices());
            for (const auto& c : commands) {
                if (c.clip) {
                    glEnable(GL_SCISSOR_TEST);
                    int x0 = static_cast<int>(std::floor(c.clip->x)), y0 = static_cast<int>(std::floor(c.clip->y));
                    int x1 = static_cast<int>(std::ceil(c.clip->x + c.clip->w));
                    int y1 = static_cast<int>(std::ceil(c.clip->y + c.clip->h));
                    // Scissor boxes count from the bottom, clips from the top: in a 600 high
                    // frame, a clip at y 100 with height 50 starts at 600 - 150 = 450. Fractional
                    // edges were rounded outwards, so clipped content loses no partly covered
                    // pixel.
                    glScissor(x0, plan.height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
                } else {
                    // A command without a clip must not inherit the box of the one before it.
                    glDisable(GL_SCISSOR_TEST);
                }
                BindUiTextures(c.image, c.coverage);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT, Offset(c.firstIndex * 4));
            }
            // The resolve below also obeys the scissor test, and a leftover clip would copy just
            // part of the picture.
            glDisable(GL_SCISSOR_TEST);
        }

        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // Texture uploads bind to whichever unit is active, so unit 0 is restored for them.
        glActiveTexture(GL_TEXTURE0);
        if (resolve) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
            // Copying from a multisampled source averages its samples. Both rectangles must be the
            // same size for that, and colour is enough since nothing tests depth afterwards.
            glBlitFramebuffer(0, 0, plan.width, plan.height, 0, 0, plan.width, plan.height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, window);
        }
    }

    // Needs uiVao_ bound, because the index upload goes to the buffer stored in that vertex array.
    // Replaces the previous contents, so draw one set before uploading the next.
    void UploadUi(const std::vector<UiVertex>& vertices, const std::vector<uint32_t>& indices) {
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STREAM_DRAW);
    }

    // Fills both units on every call, so a texture from the previous batch cannot linger in the
    // slot this one leaves unused.
    void BindUiTextures(TextureId image, TextureId coverage) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, TextureName(image, false));
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, TextureName(coverage, true));
    }

    // Frees what Initialize and later calls created, including the leftovers of an Initialize that
    // failed partway.
    void Release() {
        // The context may already be gone at exit; epoxy then has no
        // functions to call, so only release while one is current.
        if (!lit_) return;
        for (auto& m : meshes_) {
            if (m.vao) glDeleteVertexArrays(1, &m.vao);
            if (m.vbo) glDeleteBuffers(1, &m.vbo);
        }
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
        // Names still at 0 are ignored by the delete calls, so buffers that were not created need
        // no check.
        GLuint buffers[] = {instanceVbo_, billboardVbo_, billboardIbo_, uiVbo_, uiIbo_};
        glDeleteBuffers(5, buffers);
        GLuint vaos[] = {billboardVao_, uiVao_};
        glDeleteVertexArrays(2, vaos);
        GLuint texs[] = {shadowTex_, whiteRgba_, whiteR8_, offColor_};
        glDeleteTextures(4, texs);
        glDeleteFramebuffers(1, &shadowFbo_);
        if (offFbo_) glDeleteFramebuffers(1, &offFbo_);
        if (offDepth_) glDeleteRenderbuffers(1, &offDepth_);
        ReleaseMultisampleTarget();
        if (frameFence_) glDeleteSync(frameFence_);
        frameFence_ = nullptr;
        glDeleteProgram(lit_);
        glDeleteProgram(depth_);
        glDeleteProgram(billboard_);
        glDeleteProgram(ui_);
        // Marks the back end as released, so that another call returns at once.
        lit_ = 0;
    }

    GLuint lit_ = 0, depth_ = 0, billboard_ = 0, ui_ = 0;
    Uniforms u_{};
    std::vector<GpuMesh> meshes_;
    std::unordered_map<TextureId, GpuTexture> textures_;
    // A member so that its capacity is reused from frame to frame.
    std::vector<InstanceData> instances_;
    GLuint instanceVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 2048;
    GLuint billboardVao_ = 0, billboardVbo_ = 0, billboardIbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    GLuint whiteRgba_ = 0, whiteR8_ = 0;
    GLuint offFbo_ = 0, offColor_ = 0, offDepth_ = 0;
    // Size of the offscreen target, 0 until one has been completed.
    int offW_ = 0, offH_ = 0;
    RenderQuality quality_;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    // Size last tried for the multisampled target, recorded even when it was refused.
    int msaaW_ = 0, msaaH_ = 0;
    GLsync frameFence_ = nullptr;  // end of the previous window frame
};

}  // namespace

// Makes no OpenGL calls, so the object can be created before a context exists; Initialize is the
// first step that needs one.
std::unique_ptr<RenderBackend> MakeGlBackend() { return std::make_unique<GlBackend>(); }

}  // namespace tb
