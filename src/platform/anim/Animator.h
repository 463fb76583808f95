// Plays an animation controller (AnimController) on a model: parameters
// and triggers set by game code choose states, states play procedural
// clips, and the mixed result is written to the MeshRenderer's partPose.
//
// Each LateUpdate (after every Update has set its parameters) the animator
// advances by the frame's deltaTime × `speed`, in this order per layer:
//   1. transitions: any-state ones first, then those of the current state,
//      in file order; the first whose conditions all hold (and whose exit
//      time has passed) fires. At most one transition per layer per step.
//      A transition may fire during a crossfade; the new crossfade starts
//      from the pose on screen.
//   2. time advances for the state (and the state faded out of) and the
//      clip events passed on the way are sent to listeners.
// Then the layers are mixed bottom to top and the pose is written, and
// attached objects (PartAttachment) follow their parts.
//
// Triggers: SetTrigger holds the trigger until the next step. In that step
// every layer sees it; it fires at most one transition per layer, and it is
// reset at the end of the step whether it fired or not, so a trigger never
// fires later by surprise. Triggers pending when the object is switched
// off are dropped.
//
// The controller is found by name in the engine's AnimationLibrary when the
// animator first runs (or given with SetController). The model comes from
// the SceneView service; without one (no renderer) the state machine still
// runs and only the posing is skipped. Unknown parameter or state names are
// logged once per animator and ignored.
#pragma once
#include <functional>
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimController.h"
#include "platform/anim/AnimPose.h"
#include "platform/scene/Component.h"

namespace tb {

class MeshRenderer;
class PartAttachment;
struct ModelData;

class Animator : public Component {
    TB_COMPONENT(Animator)
public:
    Animator() = default;
    explicit Animator(std::string controllerName) : controller(std::move(controllerName)) {}
    // Copies the settings (controller, speed, target), not the playback.
    Animator(const Animator& other);
    ~Animator() override;

    std::string controller;  // controller name in the AnimationLibrary
    float speed = 1.0f;      // playback speed (customers play at 1.3)
    // The renderer to pose; empty: the MeshRenderer on this object, else
    // the first one below it.
    Handle<MeshRenderer> target;

    // Uses this controller instead of looking `controller` up.
    void SetController(std::shared_ptr<const AnimController> data);
    // The controller in use (resolved on first need), or null.
    const AnimController* controllerData();

    // --- Parameters ---
    bool HasParameter(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // True while a trigger is set and not yet seen by a step.
    bool IsTriggerSet(std::string_view name);

    // --- States ---
    // Jumps to a state (layer -1: the first layer that has it), at a
    // normalized time (0 = its start).
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Fades to a state over `duration` seconds.
    void CrossFade(std::string_view state, float duration, int layer = -1);
    // The current state's name ("" without a controller). During a
    // crossfade: the state being faded to.
    const std::string& CurrentState(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const { return CurrentState(layer) == state; }
    // Seconds in the current state over its clip length (loops count up: 2.5
    // is half-way through the third loop).
    float NormalizedTime(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int LayerCount() const { return int(layers_.size()); }
    int LayerIndex(std::string_view layerName) const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    // Back to the default states and parameter values.
    void Rebind();

    // --- Clip events ---
    // `eventName` empty: every event. Returns an id for RemoveEventListener.
    using EventHandler = std::function<void(std::string_view eventName)>;
    int AddEventListener(std::string eventName, EventHandler handler);
    void RemoveEventListener(int id);

    // --- Parts ---
    // The posed model (null without a SceneView or an unknown model).
    const ModelData* model();
    int PartIndex(std::string_view part);
    // World matrix of a part's pivot as posed in the last step (what the
    // renderer draws the part with). Unknown part or model: the model
    // object's world matrix.
    glm::mat4 PartWorldMatrix(std::string_view part);

    // Attachments announce themselves while enabled (see PartAttachment).
    void AddAttachment(PartAttachment& attachment);
    void RemoveAttachment(PartAttachment& attachment);

    // One step of `deltaTime` seconds (before `speed`); LateUpdate calls it.
    void Evaluate(float deltaTime);

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnCloned(const CloneMap& map) override;

private:
    struct LayerRun {
        int state = 0;
        float time = 0.0f;     // seconds in the state (scaled by speeds)
        bool entered = false;  // entered this step: events at time 0 are due
        bool fading = false;
        int from = -1;
        float fromTime = 0.0f;
        bool fromSnapshot = false;  // fading from a frozen pose (interrupted fade)
        float fade = 0.0f;
        float fadeLength = 0.0f;
        float weight = 1.0f;
        ModelPose snapshot;
        ModelPose last;  // the layer's result in the last step (before its weight)
    };

    bool EnsureController();
    bool EnsureBound();
    int Param(std::string_view name, AnimParamType wanted, bool any = false);
    void Warn(std::string_view key, const std::string& message);
    bool ConditionsHold(const AnimTransition& t) const;
    void StartTransition(LayerRun& run, int to, float duration);
    int DominantClip(const AnimState& state) const;
    float StateNormalizedTime(const AnimLayer& layer, int state, float time) const;
    void EvaluateState(const AnimState& state, float time, ModelPose& out);
    void FireEvents(const AnimState& state, float from, float to);
    void ComposePose();
    MeshRenderer* TargetRenderer();

    std::shared_ptr<const AnimController> data_;
    bool lookedUp_ = false;
    std::string lookedUpName_;
    std::vector<float> values_;
    std::vector<LayerRun> layers_;
    std::vector<std::string> warned_;

    // Model binding: part of each channel of each clip.
    std::string boundModel_;
    const ModelData* modelData_ = nullptr;
    std::vector<std::vector<int>> channelParts_;

    ModelPose pose_, stateA_, stateB_, blendTmp_;
    std::vector<glm::mat4> partWorld_;

    struct Listener {
        int id;
        std::string name;
        EventHandler handler;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    std::vector<Handle<PartAttachment>> attachments_;
};

}  // namespace tb
