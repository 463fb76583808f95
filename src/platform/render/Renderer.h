// The forward renderer. The game (through the scene bridge) submits a draw
// list each frame — meshes and models with world matrices and tints,
// particles, rain, world labels and UI quads — between BeginFrame and
// EndFrame; EndFrame groups repeated meshes into instanced draws and renders
// the shadow, opaque, particle, transparent, world-label and UI passes.
//
// Only what can be seen is drawn: each submission's bounding sphere is
// tested against the camera's frustum, and shadow casters against the
// sun's map and the volume whose shadows can fall into the view.
//
// Two back ends share this API: OpenGL 3.3 (needs the window's context to
// be current) and Null for headless runs, which draws nothing but groups and
// counts exactly the same, so its stats match the GL renderer's.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/IconAtlas.h"
#include "platform/render/Mesh.h"
#include "platform/render/Model.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/UiBatch.h"

namespace tb {

class ParticleSystem;
class RainEffect;

enum class RendererBackend { OpenGL, Null };
enum class TextureFormat { Rgba8, R8 };

// Picture settings; 0 (or -1 for the samples) leaves the choice to the
// renderer, which picks by the GL driver (see RenderQuality).
struct RendererSettings {
    int shadowMapSize = 0;  // 2048 on graphics hardware, 1024 on software GL
    int msaaSamples = -1;   // 4 on graphics hardware, none on software GL
    int shadowTaps = 0;     // 9 on graphics hardware, 4 on software GL
    int depthPrepass = -1;  // 1 on, 0 off; -1: on for software GL, off on graphics hardware
    int iconCellSize = 128;
};

// A group of quads placed in the world: text glyphs or icons. Quad corners
// are in label units (x right, y up) around the label's origin.
struct WorldQuad {
    glm::vec2 min{0.0f}, max{0.0f};
    UvRect uv;
};

struct WorldLabel {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // used when not facing the camera
    bool faceCamera = true;  // turn the label plane to the camera
    float scale = 0.01f;     // metres per label unit (e.g. per glyph pixel)
    glm::vec4 color{1.0f};
    TextureId texture = 0;
    bool coverage = true;  // R8 glyph atlas; false: RGBA picture
    bool depthTest = true;
};

class Renderer {
public:
    explicit Renderer(RendererBackend backend, RendererSettings settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders and creates GPU objects (GL: the context must be
    // current). False with a message when the driver refuses.
    bool Initialize(std::string& error);
    bool IsNull() const;
    // What the picture is drawn with (valid after Initialize).
    const RenderQuality& Quality() const;

    // --- Resources (valid until the renderer is destroyed) ---
    MeshId CreateMesh(const MeshData& mesh);
    // Bakes each part to a mesh; a model of the same name is replaced.
    ModelId AddModel(ModelData model);
    // Loads assets/models-style folders; returns how many models loaded.
    int LoadModels(const std::filesystem::path& folder, std::vector<std::string>& errors);
    ModelId FindModel(std::string_view name) const;  // 0 when unknown
    const ModelData* GetModel(ModelId id) const;
    MeshId PartMesh(ModelId id, int part) const;
    int MeshTriangles(MeshId mesh) const;

    // Pixels are top row first; R8 is one byte per pixel (coverage atlases).
    TextureId CreateTexture(int width, int height, TextureFormat format, const uint8_t* pixels, bool smooth = true);
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels);
    void DestroyTexture(TextureId texture);

    // --- One frame ---
    void BeginFrame(int drawableWidth, int drawableHeight, const Camera& camera, const Environment& environment);
    void DrawMesh(MeshId mesh, const glm::mat4& world, const glm::vec4& tint = glm::vec4(1.0f),
                  uint32_t flags = kDrawDefault);
    // `partPose` (optional, one per part) turns each part about its pivot,
    // relative to its parent part; missing entries mean no change.
    void DrawModel(ModelId model, const glm::mat4& world, const glm::vec4& tint = glm::vec4(1.0f),
                   uint32_t flags = kDrawDefault, std::span<const glm::mat4> partPose = {});
    void DrawParticles(const ParticleSystem& particles);
    void DrawRain(const RainEffect& rain);
    void DrawWorldLabel(const WorldLabel& label, std::span<const WorldQuad> quads);
    // Drawn over the 3D scene in submission order.
    UiBatch& Ui();
    // Draws everything submitted since BeginFrame; returns this frame's counts.
    const RenderStats& EndFrame();
    const RenderStats& Stats() const;

    // Renders every named model into one atlas (3/4 view, transparent
    // background). Unknown names are skipped with a warning.
    IconAtlas BakeIcons(std::span<const std::string> modelNames, int cellSize = 0);

    // Model-part world matrices for a pose (what DrawModel uses).
    static void PartMatrices(const ModelData& model, const glm::mat4& world, std::span<const glm::mat4> partPose,
                             std::vector<glm::mat4>& out);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
