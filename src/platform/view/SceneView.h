// Draws the running game's scenes with the renderer: every active
// MeshRenderer at its transform, from the camera the camera rig chose, in the
// light of the current environment, followed by extra draw passes (particles,
// world labels, the interface) in the order they were added. Works the same
// with the null renderer, so headless runs exercise the whole path.
#pragma once
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace tb {

class Engine;
class Renderer;
struct ModelData;

// Where the camera is and how it sees: what the camera rig hands over.
struct CameraPose {
    glm::vec3 position{0.0f, 12.0f, -12.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along its +Z
    float fieldOfView = 40.0f;                   // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 300.0f;
};

class SceneView {
public:
    SceneView(Engine& engine, Renderer& renderer);
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;
    ~SceneView();

    Renderer& renderer() { return renderer_; }

    // Size of the picture in pixels (the window's drawable size).
    void SetViewport(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void SetCamera(const CameraPose& pose) { pose_ = pose; }
    const CameraPose& cameraPose() const { return pose_; }
    // The camera of the last pose and viewport (for projections).
    Camera CurrentCamera() const;
    // World point to screen pixels (x right, y down, z = depth in front of
    // the camera; z <= 0 means behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // World point to viewport coordinates (0..1, y up).
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;

    Environment& environment() { return environment_; }

    // Model look-ups by name (0 / null when unknown; logged once per name).
    uint32_t Model(const std::string& name);
    const ModelData* Data(const std::string& name);
    // Index of a part of a model in MeshRenderer::partPose order, or -1.
    int PartIndex(const std::string& model, const std::string& part);

    // A pass drawn after the scene's meshes each frame, in the order added.
    int AddPass(std::function<void(Renderer&)> pass);
    void RemovePass(int id);

    // Draws one frame now (the engine's render hook calls it).
    void Draw();
    // With no picture to show (a headless run on the null renderer) the
    // render hook can skip drawing altogether; Draw() and FrameStats() still
    // draw on request.
    void SetDrawsEveryFrame(bool draws) { drawsEveryFrame_ = draws; }
    bool drawsEveryFrame() const { return drawsEveryFrame_; }
    // The renderer's counts for the scene as it stands: those of the last
    // drawn frame, or, when frames are not drawn, of one drawn now.
    const RenderStats& FrameStats();

private:
    Engine& engine_;
    Renderer& renderer_;
    int hook_ = 0;
    int width_ = 540;
    int height_ = 960;
    CameraPose pose_;
    Environment environment_;
    std::unordered_map<std::string, uint32_t> models_;
    std::vector<std::pair<int, std::function<void(Renderer&)>>> passes_;
    int nextPass_ = 1;
    bool drawsEveryFrame_ = true;
};

}  // namespace tb
