/*
 * Parses a small built-in torus description and adds it to the renderer under the name kRingModel.
 */
#include "player/RingModel.h"

#include "platform/base/Log.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/view/SceneView.h"

namespace {

// One metre across, 4 cm high, a soft cream band: CircleArea tints it.
constexpr const char* kRingJson = R"({
  "name": "zone_ring",
  "primitives": [
    { "type": "torus", "color": "#fbf7ef", "position": [0, 0.02, 0], "scale": [1, 0.04, 1],
      "segments": 40, "sides": 4, "tube": 0.06 }
  ]
})";

}  // namespace

void EnsureRingModel(tb::Engine& engine) {
    tb::SceneView* view = engine.GetService<tb::SceneView>();
    if (!view) return;
    tb::Renderer& renderer = view->renderer();
    // A result other than 0 means the name is taken, so repeated calls stop here.
    if (renderer.FindModel(kRingModel) != 0) return;
    tb::ModelData model;
    std::string error;
    // After a failed parse nothing is registered, so the next call tries and logs again.
    if (!tb::ParseModel(kRingJson, "zone_ring", kRingModel, tb::Palette{}, model, error)) {
        tb::Log::Error("the zone marker could not be made: {}", error);
        return;
    }
    renderer.AddModel(std::move(model));
}
