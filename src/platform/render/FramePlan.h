// Internal to the renderer: one frame's draw list after grouping, as the
// back ends consume it, and the back-end interface. Not for game code.
#pragma once
#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/UiBatch.h"

namespace tb {

enum class TextureFormat;

struct InstanceData {
    glm::mat4 world;
    glm::vec4 tint;
};

// Instances of one mesh, split by what can see them, so that the colour
// pass draws `viewOnly` + `viewAndShadow` and the shadow pass
// `viewAndShadow` + `shadowOnly`, each as one range of the frame's upload.
struct MeshBatch {
    MeshId mesh = 0;
    uint32_t flags = 0;
    std::vector<InstanceData> viewOnly;       // in view, casting nothing into it
    std::vector<InstanceData> viewAndShadow;  // in view and casting into it
    std::vector<InstanceData> shadowOnly;     // out of view, but its shadow may fall in view

    size_t ViewCount() const { return viewOnly.size() + viewAndShadow.size(); }
    size_t ShadowCount() const { return viewAndShadow.size() + shadowOnly.size(); }
    size_t Total() const { return viewOnly.size() + viewAndShadow.size() + shadowOnly.size(); }
};

struct TransparentDraw {
    MeshId mesh = 0;
    uint32_t flags = 0;
    InstanceData instance;
    float depth = 0.0f;  // distance along the view, for back-to-front order
};

// Particles and rain streaks, expanded to camera-facing quads on the CPU.
struct BillboardVertex {
    glm::vec3 position;
    glm::vec3 uvMode;  // u, v, look (0 soft disc, 1 streak, 2 texture)
    uint32_t color;
};

struct QuadBatch {
    TextureId texture = 0;
    bool coverage = false;
    bool depthTest = true;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct FramePlan {
    int width = 0, height = 0;
    Camera camera;
    Environment environment;
    glm::mat4 lightViewProj{1.0f};
    float shadowTexel = 0.0f;  // metres per shadow-map texel
    // The part of the shadow map that lit pixels of this frame can read
    // (light clip space: min x, min y, max x, max y); the shadow pass
    // clears and draws only there. Empty (min > max) when nothing is lit.
    glm::vec4 shadowArea{-1.0f, -1.0f, 1.0f, 1.0f};

    std::vector<MeshBatch> opaque;  // only the first `opaqueCount` are in use
    size_t opaqueCount = 0;
    std::vector<TransparentDraw> transparent;
    std::vector<BillboardVertex> billboardVertices;
    std::vector<uint32_t> billboardIndices;
    std::vector<QuadBatch> billboardBatches;
    std::vector<UiVertex> labelVertices;
    std::vector<uint32_t> labelIndices;
    std::vector<QuadBatch> labelBatches;
    UiBatch ui;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // `wanted` holds the caller's choices (0 or below: let the driver
    // decide); `quality` receives what the back end will draw with.
    virtual bool Initialize(const RenderQuality& wanted, RenderQuality& quality, std::string& error) = 0;
    virtual void UploadMesh(MeshId id, const MeshData& mesh) = 0;
    virtual void UploadTexture(TextureId id, int width, int height, TextureFormat format, const uint8_t* pixels,
                               bool smooth) = 0;
    virtual void UpdateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* pixels) = 0;
    virtual void DestroyTexture(TextureId id) = 0;
    // Draws the plan to the window's framebuffer.
    virtual void Render(const FramePlan& plan) = 0;
    // Draws the plan to an offscreen RGBA target and reads it back (top row
    // first). False when there is nothing to draw with.
    virtual bool RenderToPixels(const FramePlan& plan, std::vector<uint8_t>& rgba) = 0;
};

std::unique_ptr<RenderBackend> MakeGlBackend();

}  // namespace tb
