/*
 * Turns the loaded scenes into one rendered frame. Other code sets the pose, viewport and
 * environment; Draw reads them as they stand, submits the gathered models and then runs the added
 * passes, between BeginFrame and EndFrame. The point projections use the same pose and viewport,
 * so they answer for the current settings even before a frame is drawn. Model ids are cached by
 * name and shared by drawing and look-ups.
 */
#include "platform/view/SceneView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/view/MeshRenderer.h"

namespace tb {
namespace {

// Walks depth first, a parent before its children. An inactive object ends the walk there, so its
// whole subtree stays out of the frame even where children are active themselves.
void CollectRenderers(GameObject& g, std::vector<MeshRenderer*>& out) {
    if (!g.activeSelf()) return;
    for (const auto& c : g.components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->enabled()) out.push_back(r);
    for (const auto& child : g.children()) CollectRenderers(*child, out);
}

}  // namespace

SceneView::SceneView(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {
    engine_.SetService<SceneView>(this);
    hook_ = engine_.AddHook(FramePhase::Render, [this] {
        if (drawsEveryFrame_) Draw();
    });
}

SceneView::~SceneView() {
    engine_.RemoveHook(hook_);
    // Cleared only while it still points here, so a view registered later keeps its place.
    if (engine_.GetService<SceneView>() == this) engine_.SetService<SceneView>(nullptr);
}

void SceneView::SetViewport(int width, int height) {
    // At least one pixel each way: CurrentCamera divides by the height, and a zero size would
    // break the aspect ratio.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

Camera SceneView::CurrentCamera() const {
    const glm::vec3 forward = pose_.rotation * glm::vec3(0, 0, 1);
    return Camera::LookAt(pose_.position, pose_.position + forward, pose_.fieldOfView,
                          float(width_) / float(height_), pose_.nearClip, pose_.farClip);
}

glm::vec3 SceneView::WorldToViewportPoint(const glm::vec3& world) const {
    const Camera cam = CurrentCamera();
    const glm::vec4 viewPos = cam.view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = cam.projection * viewPos;
    // A point in the camera's own plane has w near 0 and cannot be divided; it gets the centre
    // with depth 0.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, 0.0f};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Left-handed view space: depth is +Z in front of the camera.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, viewPos.z};
}

glm::vec3 SceneView::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    // Viewport y runs up and pixels run down: y = 0.75 in a picture 960 high lands at pixel 240.
    return {v.x * float(width_), (1.0f - v.y) * float(height_), v.z};
}

uint32_t SceneView::Model(const std::string& name) {
    auto it = models_.find(name);
    if (it != models_.end()) return it->second;
    const uint32_t id = renderer_.FindModel(name);
    if (!id) Log::Warn("no model named \"{}\"", name);
    // A miss is stored too, as 0, so a model added later under that name is still not found by
    // this view.
    models_.emplace(name, id);
    return id;
}

const ModelData* SceneView::Data(const std::string& name) {
    const uint32_t id = Model(name);
    return id ? renderer_.GetModel(id) : nullptr;
}

int SceneView::PartIndex(const std::string& model, const std::string& part) {
    const ModelData* data = Data(model);
    if (!data) return -1;
    for (size_t i = 0; i < data->parts.size(); ++i)
        if (data->parts[i].name == part) return int(i);
    return -1;
}

int SceneView::AddPass(std::function<void(Renderer&)> pass) {
    passes_.emplace_back(nextPass_, std::move(pass));
    return nextPass_++;
}

void SceneView::RemovePass(int id) {
    // The slot is only emptied, so the positions of the others hold; Draw skips it and erases it
    // after its loop.
    for (auto& p : passes_)
        if (p.first == id) p.second = nullptr;
}

const RenderStats& SceneView::FrameStats() {
    if (!drawsEveryFrame_) Draw();
    return renderer_.Stats();
}

void SceneView::Draw() {
    renderer_.BeginFrame(width_, height_, CurrentCamera(), environment_);
    std::vector<MeshRenderer*> list;
    list.reserve(512);
    for (const auto& s : engine_.scenes().loadedScenes())
        for (const auto& r : s->roots()) CollectRenderers(*r, list);
    for (MeshRenderer* r : list) {
        // The id is looked up again only when the renderer's model name has changed since the last
        // draw.
        if (r->resolvedName != r->model) {
            r->resolvedModel = Model(r->model);
            r->resolvedName = r->model;
        }
        if (!r->resolvedModel) continue;
        uint32_t flags = kDrawDefault;
        if (!r->castShadows) flags |= kDrawNoShadow;
        if (r->unlit) flags |= kDrawUnlit;
        renderer_.DrawModel(r->resolvedModel, r->transform().localToWorldMatrix(), r->tint, flags, r->partPose);
    }
    for (size_t i = 0; i < passes_.size(); ++i)
        if (passes_[i].second) passes_[i].second(renderer_);
    passes_.erase(std::remove_if(passes_.begin(), passes_.end(), [](const auto& p) { return !p.second; }),
                  passes_.end());
    renderer_.EndFrame();
}

}  // namespace tb
