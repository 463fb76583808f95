// Plain types shared by the renderer's public API: resource ids, the camera,
// the lights and fog of a frame, per-draw flags and the frame statistics.
#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace tb {

// Ids handed out by the renderer; 0 is never a valid id.
using MeshId = uint32_t;
using ModelId = uint32_t;
using TextureId = uint32_t;

// Colour from 0xRRGGBB (sRGB, as authored) with an alpha in 0..1.
glm::vec4 ColorFromHex(uint32_t rgb, float alpha = 1.0f);
// Packs a 0..1 colour into RGBA8 (byte order r, g, b, a in memory).
uint32_t PackColor(const glm::vec4& color);
glm::vec4 UnpackColor(uint32_t packed);

struct UvRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{1.0f};
};

struct Camera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    // The game's world is left-handed (forward +Z, right +X, up +Y), so its
    // cameras use left-handed view and projection matrices; that mirrors the
    // winding of every triangle on screen, which the renderer compensates.
    // Right-handed cameras (icon baking) leave this false.
    bool leftHanded = false;

    // A perspective camera of the game's world at `eye` looking at `target` (y up).
    static Camera LookAt(const glm::vec3& eye, const glm::vec3& target, float fovYDegrees, float aspect,
                         float nearZ = 0.3f, float farZ = 300.0f);
    glm::vec3 Right() const;  // world direction of screen right
    glm::vec3 Up() const;     // world direction of screen up
    glm::vec3 Forward() const;  // world direction the camera looks along
};

// The one directional light.
struct SunLight {
    // Direction the light travels (from the sun towards the ground).
    glm::vec3 direction{-0.45f, -1.0f, -0.55f};
    glm::vec3 color{1.0f, 0.95f, 0.85f};  // sRGB
    float intensity = 1.0f;               // the weather dims this (0.9 in rain)
    bool castShadows = true;
    // The square of ground the shadow map covers: centred here (usually the
    // camera target), `shadowRadius` metres to each side.
    glm::vec3 shadowCenter{0.0f};
    float shadowRadius = 20.0f;
};

// Hemisphere ambient: surfaces facing up get `sky`, facing down `ground`.
struct AmbientLight {
    glm::vec3 sky{0.62f, 0.70f, 0.85f};
    glm::vec3 ground{0.42f, 0.36f, 0.28f};
    float intensity = 0.55f;
};

struct Fog {
    bool enabled = false;
    glm::vec3 color{0.86f, 0.90f, 0.92f};
    float start = 40.0f;  // metres from the camera
    float end = 120.0f;
};

struct Environment {
    glm::vec4 clearColor{0.63f, 0.80f, 0.92f, 1.0f};
    SunLight sun;
    AmbientLight ambient;
    Fog fog;
};

// Per-draw flags.
enum DrawFlag : uint32_t {
    kDrawDefault = 0,
    kDrawNoShadow = 1u << 0,  // casts no shadow
    kDrawUnlit = 1u << 1,     // vertex colour × tint only (no light, no fog)
};

// How the renderer draws, chosen from the GL driver when it starts: a
// software rasteriser (Mesa's llvmpipe or softpipe) spends every pixel on
// the CPU, so it gets no multisampling, a smaller shadow map and fewer
// shadow taps; graphics hardware gets the full picture.
struct RenderQuality {
    bool softwareGl = false;
    int msaaSamples = 0;       // samples per pixel of the window's picture (0: none)
    int shadowMapSize = 2048;  // texels along each side of the sun's depth map
    int shadowTaps = 9;        // depth comparisons per lit pixel: 9 (3 by 3) or 4 (2 by 2)
    // The opaque world's depth is laid down first with no colour, so the lit
    // shader then runs once per pixel instead of once per covering surface.
    // 1 on, 0 off (asked for: -1 lets the driver decide).
    int depthPrepass = 0;
};

// Counts of one frame, the same for the GL and the null renderer.
struct RenderStats {
    int drawCalls = 0;        // every draw call, all passes
    int triangles = 0;        // triangles of the colour passes (3D and UI)
    int shadowDrawCalls = 0;  // part of drawCalls
    int shadowTriangles = 0;  // not part of triangles
    int meshSubmissions = 0;  // DrawMesh calls (DrawModel counts one per part)
    int culled = 0;           // submissions neither the camera nor the shadow map can see
    int particles = 0;        // billboard and mesh particles drawn
    int uiDrawCalls = 0;      // part of drawCalls
    int uiQuads = 0;
};

}  // namespace tb
