// Animator: parameters, the layered state machine, pose mixing and output.
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/PartAttachment.h"
#include "platform/base/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/SceneView.h"

namespace tb {
namespace {

// Runs a controller's layered state machine and writes the resulting part matrices to a mesh
// renderer. Evaluate takes transitions, advances times and fires events layer by layer, then
// clears the triggers, composes the pose and lets the attachments follow. EnsureController finds
// the controller by name, and Rebind sizes the parameter values and layer runs to match it.
// EnsureBound maps clip channels to parts of the current model. Those arrays are indexed by
// positions from the controller data, so they must be rebuilt whenever the controller changes.
const std::string kNoState;
constexpr float kEnteredTime = -1e-6f;  // just before 0, so events at 0 fire on entry


}  // namespace

// Copies the settings and the controller but not the progress: Rebind starts the copy at the
// default parameters and states. Listeners and attachments are not carried over.
Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      speed(other.speed),
      target(other.target),
      data_(other.data_),
      lookedUp_(other.lookedUp_),
      lookedUpName_(other.lookedUpName_) {
    if (data_) Rebind();
}

Animator::~Animator() = default;

// Takes the name from the data so that EnsureController accepts it without asking the library.
// After a null, the remembered name stops any lookup until `controller` is changed. Clearing the
// model binding makes EnsureBound map the new clips' channels again.
void Animator::SetController(std::shared_ptr<const AnimController> data) {
    data_ = std::move(data);
    lookedUp_ = true;
    if (data_) controller = data_->name;
    lookedUpName_ = controller;
    boundModel_.clear();
    modelData_ = nullptr;
    Rebind();
}

bool Animator::EnsureController() {
    // `controller` is the authority: a new name is looked up again.
    if (data_ && data_->name == controller) return true;
    // A name that was not found is not searched for again, so its error is logged once rather than
    // every frame. An earlier controller may still be playing, hence the test of data_.
    if (lookedUp_ && lookedUpName_ == controller) return data_ != nullptr;
    if (controller.empty()) return data_ != nullptr;  // waiting for a name or SetController
    lookedUp_ = true;
    lookedUpName_ = controller;
    AnimationLibrary* library = AnimationLibrary::Of(engine());
    std::shared_ptr<const AnimController> found = library ? library->Find(controller) : nullptr;
    if (!found) {
        if (!library)
            Log::Error("animator on '{}': no animation library (the program loads assets/anim)",
                       gameObject().Path());
        else
            Log::Error("animator on '{}': no animation controller named \"{}\"", gameObject().Path(),
                       controller);
        if (data_) return true;  // keep playing what it had
        return false;
    }
    data_ = std::move(found);
    boundModel_.clear();
    modelData_ = nullptr;
    Rebind();
    return true;
}

const AnimController* Animator::controllerData() {
    return EnsureController() ? data_.get() : nullptr;
}

// Discards all progress: every parameter returns to its default and every layer to its default
// state and weight. The layers count as just entered, so events at time 0 fire on the next step.
void Animator::Rebind() {
    if (!data_) return;
    values_.resize(data_->parameters.size());
    for (size_t i = 0; i < values_.size(); ++i) values_[i] = data_->parameters[i].defaultValue;
    layers_.assign(data_->layers.size(), LayerRun{});
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].state = data_->layers[i].defaultState;
        layers_[i].weight = data_->layers[i].weight;
        layers_[i].entered = true;
    }
}

// Logs each key once per animator, so a mistake repeated every frame does not flood the log. Keys
// for missing parts carry a prefix that keeps them apart from parameter and state names.
void Animator::Warn(std::string_view key, const std::string& message) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.emplace_back(key);
    Log::Warn("animator on '{}' ({}): {}", gameObject().Path(), controller, message);
}

// Returns the index into values_, or -1 for a missing controller, an unknown name or a wrong type.
// The setters then do nothing and the getters return zero or false.
int Animator::Param(std::string_view name, AnimParamType wanted, bool any) {
    if (!EnsureController()) return -1;
    const int p = data_->FindParameter(name);
    if (p < 0) {
        Warn(name, fmt::format("no parameter named \"{}\"", name));
        return -1;
    }
    const AnimParamType actual = data_->parameters[p].type;
    if (!any && actual != wanted) {
        Warn(name, fmt::format("\"{}\" is {}, not {}", name, AnimParamTypeText(actual), AnimParamTypeText(wanted)));
        return -1;
    }
    return p;
}

bool Animator::HasParameter(std::string_view name) {
    return EnsureController() && data_->FindParameter(name) >= 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int p = Param(name, AnimParamType::Float); p >= 0) values_[p] = value;
}
float Animator::GetFloat(std::string_view name) {
    const int p = Param(name, AnimParamType::Float);
    return p >= 0 ? values_[p] : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // All parameter types share one float array, so integers are exact only up to 16777216 in
    // magnitude.
    if (int p = Param(name, AnimParamType::Int); p >= 0) values_[p] = float(value);
}
int Animator::GetInteger(std::string_view name) {
    const int p = Param(name, AnimParamType::Int);
    return p >= 0 ? int(std::lround(values_[p])) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int p = Param(name, AnimParamType::Bool); p >= 0) values_[p] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) {
    const int p = Param(name, AnimParamType::Bool);
    return p >= 0 && values_[p] != 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    if (int p = Param(name, AnimParamType::Trigger); p >= 0) values_[p] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int p = Param(name, AnimParamType::Trigger); p >= 0) values_[p] = 0.0f;
}
bool Animator::IsTriggerSet(std::string_view name) {
    const int p = Param(name, AnimParamType::Trigger);
    return p >= 0 && values_[p] != 0.0f;
}

// --- States ---

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!EnsureController()) return;
    for (int li = 0; li < int(layers_.size()); ++li) {
        // A negative layer means a search: the first layer that has the state takes it and the
        // others are left alone.
        if (layer >= 0 && li != layer) continue;
        const AnimLayer& l = data_->layers[li];
        const int s = l.FindState(state);
        if (s < 0) continue;
        LayerRun& run = layers_[li];
        run.state = s;
        run.fading = false;
        // Only a start at the beginning counts as an entry. A start further in does not fire the
        // events it skipped.
        run.entered = normalizedTime <= 0.0f;
        const int clip = DominantClip(l.states[s]);
        // Half of a 2 second clip sets the time to 1 second. A state without a clip is treated as
        // 1 second long.
        run.time = std::max(0.0f, normalizedTime) * (clip >= 0 ? data_->clips[clip].length : 1.0f);
        return;
    }
    Warn(state, fmt::format("no state named \"{}\"", state));
}

// Starts the fade at once, whatever transitions the controller defines, and chooses the layer as
// Play does. A duration of zero or less switches without a fade.
void Animator::CrossFade(std::string_view state, float duration, int layer) {
    if (!EnsureController()) return;
    for (int li = 0; li < int(layers_.size()); ++li) {
        if (layer >= 0 && li != layer) continue;
        const int s = data_->layers[li].FindState(state);
        if (s < 0) continue;
        StartTransition(layers_[li], s, duration);
        return;
    }
    Warn(state, fmt::format("no state named \"{}\"", state));
}

const std::string& Animator::CurrentState(int layer) const {
    // The function returns a reference, so the empty result has to be a string that outlives the
    // call.
    if (!data_ || layer < 0 || layer >= int(layers_.size())) return kNoState;
    return data_->layers[layer].states[layers_[layer].state].name;
}

float Animator::NormalizedTime(int layer) const {
    if (!data_ || layer < 0 || layer >= int(layers_.size())) return 0.0f;
    return StateNormalizedTime(data_->layers[layer], layers_[layer].state, layers_[layer].time);
}

bool Animator::IsInTransition(int layer) const {
    return data_ && layer >= 0 && layer < int(layers_.size()) && layers_[layer].fading;
}

int Animator::LayerIndex(std::string_view layerName) const {
    if (!data_) return -1;
    for (size_t i = 0; i < data_->layers.size(); ++i)
        if (data_->layers[i].name == layerName) return int(i);
    return -1;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Changes this animator's own copy of the weight; the shared controller keeps its value, which
    // Rebind restores.
    if (layer >= 0 && layer < int(layers_.size())) layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < int(layers_.size()) ? layers_[layer].weight : 0.0f;
}

// Picks the one clip that stands for a state's length and events, though a blend may pose from
// two. Thresholds must ascend. With thresholds 0 and 4, a value of 1 gives u = 0.25 and the first
// clip, while 3 gives 0.75 and the second.
int Animator::DominantClip(const AnimState& state) const {
    if (state.clip >= 0) return state.clip;
    if (state.blend.empty()) return -1;
    const float v = values_[state.blendParameter];
    const auto& b = state.blend;
    if (v <= b.front().threshold) return b.front().clip;
    if (v >= b.back().threshold) return b.back().clip;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (v < b[i + 1].threshold) {
            const float u = (v - b[i].threshold) / (b[i + 1].threshold - b[i].threshold);
            return u < 0.5f ? b[i].clip : b[i + 1].clip;
        }
    return b.back().clip;
}

// The result is not wrapped: 3 seconds into a looping 2 second clip is 1.5. Exit times can
// therefore lie beyond the first pass. Without a clip the seconds are returned as they are.
float Animator::StateNormalizedTime(const AnimLayer& layer, int state, float time) const {
    const int clip = DominantClip(layer.states[state]);
    return clip >= 0 ? time / data_->clips[clip].length : time;
}

// All conditions must hold, and an empty list does. Triggers are only read here, not used up, so
// several layers can react to the same one.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const float v = values_[c.parameter];
        bool ok = false;
        switch (c.op) {
            case ConditionOp::Trigger:
            case ConditionOp::IsTrue:
                ok = v != 0.0f;
                break;
            case ConditionOp::IsFalse:
                ok = v == 0.0f;
                break;
            case ConditionOp::Greater:
                ok = v > c.value;
                break;
            case ConditionOp::Less:
                ok = v < c.value;
                break;
            case ConditionOp::GreaterEqual:
                ok = v >= c.value;
                break;
            case ConditionOp::LessEqual:
                ok = v <= c.value;
                break;
            case ConditionOp::Equal:
                // Both sides are rounded to whole numbers first, so 1.4 equals 1 but 1.5 does not.
                ok = std::lround(v) == std::lround(c.value);
                break;
            case ConditionOp::NotEqual:
                ok = std::lround(v) != std::lround(c.value);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::StartTransition(LayerRun& run, int to, float duration) {
    // With no fade the flag stays false, so ComposePose never divides by a zero fade length.
    if (duration <= 0.0f) {
        run.fading = false;
    } else {
        if (run.fading) {
            // Interrupted: fade from what is on screen now.
            run.snapshot = run.last;
            // The snapshot is a still pose, so no source time advances during this fade. It has to
            // be a copy, because ComposePose overwrites the layer's last pose each time it runs.
            run.fromSnapshot = true;
        } else {
            run.from = run.state;
            run.fromTime = run.time;
            run.fromSnapshot = false;
        }
        run.fading = true;
        run.fade = 0.0f;
        run.fadeLength = duration;
    }
    run.state = to;
    run.time = 0.0f;
    run.entered = true;
}

// --- Stepping ---

void Animator::Awake() {
    EnsureController();
}

// Drops triggers that were set but not yet seen, so they cannot start a transition when evaluation
// resumes.
void Animator::OnDisable() {
    if (!data_) return;
    for (size_t i = 0; i < values_.size(); ++i)
        if (data_->parameters[i].type == AnimParamType::Trigger) values_[i] = 0.0f;
}

void Animator::LateUpdate() {
    Evaluate(engine().time().deltaTime());
}

void Animator::OnCloned(const CloneMap& map) {
    map.Remap(target);
}

void Animator::Evaluate(float deltaTime) {
    if (!EnsureController()) return;
    // A negative speed holds the animation still instead of running it backwards.
    const float step = std::max(0.0f, deltaTime * speed);
    for (size_t li = 0; li < layers_.size(); ++li) {
        const AnimLayer& layer = data_->layers[li];
        LayerRun& run = layers_[li];
        // List order is priority: the first transition that passes is taken, and a layer takes at
        // most one per call. The tests use the state's time from before this step.
        for (const AnimTransition& t : layer.transitions) {
            if (t.from >= 0 && t.from != run.state) continue;
            // A transition from any state would otherwise restart its own target on every step for
            // as long as its conditions held.
            if (t.from < 0 && t.to == run.state && !t.allowSelf) continue;
            // A negative exit time means there is none. An exit time of 0.9 on a 2 second clip
            // opens the transition at 1.8 seconds.
            if (t.exitTime >= 0.0f && StateNormalizedTime(layer, run.state, run.time) < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            StartTransition(run, t.to, t.duration);
            break;
        }
        // Read after the transitions, so a state entered in this call already advances by the full
        // step.
        const AnimState& state = layer.states[run.state];
        const float before = run.entered ? kEnteredTime : run.time;
        run.time += step * state.speed;
        if (run.fading) {
            // The outgoing state keeps moving at its own speed while it fades, but only the new
            // state fires events.
            if (!run.fromSnapshot) run.fromTime += step * layer.states[run.from].speed;
            run.fade += step;
            if (run.fade >= run.fadeLength) run.fading = false;
        }
        run.entered = false;
        FireEvents(state, before, run.time);
    }
    // Every trigger was seen by every layer: none carries over.
    for (size_t i = 0; i < values_.size(); ++i)
        if (data_->parameters[i].type == AnimParamType::Trigger) values_[i] = 0.0f;

    // PartWorldMatrix reads the matrices stored here, so event handlers, which ran above, still
    // see the previous pose.
    ComposePose();
    for (size_t i = 0; i < attachments_.size(); ++i)
        if (PartAttachment* a = attachments_[i].Get()) a->Follow();
}

// Collects the events passed after `from` and up to `to`, then calls the listeners. Leaving out
// the start and including the end means an event exactly on a step boundary fires once, not in
// both steps.
void Animator::FireEvents(const AnimState& state, float from, float to) {
    if (listeners_.empty()) return;
    const int c = DominantClip(state);
    if (c < 0) return;
    const AnimClip& clip = data_->clips[c];
    std::vector<std::string_view> due;
    for (const AnimEvent& e : clip.events) {
        bool fire;
        if (clip.loop) {
            // Counts how often the event's point was crossed, wraps included. With length 2, an
            // event at 0.5 and a step from 1.9 to 2.6, this is floor(1.05) - floor(0.7) = 1.
            // Several passes in one long step still fire the event once.
            const float passes =
                std::floor((to - e.time) / clip.length) - std::floor((from - e.time) / clip.length);
            fire = passes > 0.0f;
        } else {
            fire = from < e.time && to >= e.time;
        }
        if (fire) due.push_back(e.name);
    }
    if (due.empty()) return;
    // Handlers may add or remove listeners, so the loop runs over a copy. A listener removed by a
    // handler is still called for the events of this step.
    const auto listeners = listeners_;
    for (std::string_view name : due)
        for (const auto& l : listeners)
            if (l.name.empty() || l.name == name) l.handler(name);
}

// --- Posing ---

MeshRenderer* Animator::TargetRenderer() {
    if (MeshRenderer* r = target.Get()) return r;
    MeshRenderer* r = gameObject().GetComponent<MeshRenderer>();
    if (!r) r = gameObject().GetComponentInChildren<MeshRenderer>(true);
    // Remembering the renderer spares later calls the search. If the handle stops resolving, the
    // search runs again.
    if (r) target = r;
    return r;
}

bool Animator::EnsureBound() {
    MeshRenderer* r = TargetRenderer();
    if (!r || !data_) return false;
    // The binding lasts as long as the renderer's model name stays the same. When the model data
    // was not available, modelData_ is null and the next call tries again.
    if (modelData_ && boundModel_ == r->model) return true;
    SceneView* view = engine().GetService<SceneView>();
    modelData_ = view ? view->Data(r->model) : nullptr;
    boundModel_ = r->model;
    if (!modelData_) return false;
    channelParts_.assign(data_->clips.size(), {});
    for (size_t c = 0; c < data_->clips.size(); ++c) {
        for (const AnimChannel& ch : data_->clips[c].channels) {
            int part =
                ch.part == "@root" ? (modelData_->parts.empty() ? -1 : 0) : modelData_->FindPart(ch.part);
            if (part < 0 && !ch.optional)
                Warn("part:" + ch.part, fmt::format("model \"{}\" has no part \"{}\" (clip \"{}\")", r->model,
                                                    ch.part, data_->clips[c].name));
            // Missing parts are stored as -1 rather than left out, because EvaluateClip pairs
            // channels and parts by position.
            channelParts_[c].push_back(part);
        }
    }
    return true;
}

const ModelData* Animator::model() {
    return EnsureBound() ? modelData_ : nullptr;
}

int Animator::PartIndex(std::string_view part) {
    const ModelData* m = model();
    if (!m) return -1;
    if (part == "@root") return m->parts.empty() ? -1 : 0;
    return m->FindPart(part);
}

// Needs a successful EnsureBound first, since it uses the model data and the channel map. A state
// with neither clip nor blend leaves every part undriven.
void Animator::EvaluateState(const AnimState& state, float time, ModelPose& out) {
    out.Reset(modelData_->parts.size());
    if (state.clip >= 0) {
        EvaluateClip(data_->clips[state.clip], channelParts_[state.clip], time, out);
        return;
    }
    if (state.blend.empty()) return;
    const float v = values_[state.blendParameter];
    const auto& b = state.blend;
    size_t i = 0;
    float u = 0.0f;
    if (v <= b.front().threshold) {
        i = 0;
    } else if (v >= b.back().threshold) {
        i = b.size() - 1;
    } else {
        while (i + 1 < b.size() && v >= b[i + 1].threshold) ++i;
        // With thresholds 0, 2 and 6 and a value of 3, i is 1 and u is (3 - 2) / 4 = 0.25. In the
        // two end cases u stays 0.
        u = (v - b[i].threshold) / (b[i + 1].threshold - b[i].threshold);
    }
    // Both clips of a blend get the same time in seconds, and each wraps or holds it by its own
    // length.
    EvaluateClip(data_->clips[b[i].clip], channelParts_[b[i].clip], time, out);
    // Besides saving work, this keeps the last entry from reaching for a neighbour beyond the end
    // of the list.
    if (u <= 0.0f) return;
    blendTmp_.Reset(out.parts.size());
    EvaluateClip(data_->clips[b[i + 1].clip], channelParts_[b[i + 1].clip], time, blendTmp_);
    // Parts one clip leaves alone sit at rest in that clip.
    for (size_t p = 0; p < out.parts.size(); ++p) {
        if (!out.driven[p] && !blendTmp_.driven[p]) continue;
        out.parts[p] = Mix(out.parts[p], blendTmp_.parts[p], u);
        out.driven[p] = 1;
    }
}

// Builds the pose from rest, one layer after another, so later layers lie over earlier ones. A
// part no layer drives ends up with an identity matrix.
void Animator::ComposePose() {
    if (!EnsureBound()) return;
    const size_t n = modelData_->parts.size();
    pose_.Reset(n);
    const PartPose rest;
    for (size_t li = 0; li < layers_.size(); ++li) {
        const AnimLayer& layer = data_->layers[li];
        LayerRun& run = layers_[li];
        const bool additive = layer.blending == LayerBlending::Additive;
        EvaluateState(layer.states[run.state], run.time, stateA_);
        // The layer's result is stored in its run, before the layer weight is applied, so that
        // StartTransition can take it as a snapshot if the fade is interrupted.
        ModelPose& result = run.last;
        if (!run.fading) {
            result = stateA_;
        } else {
            const ModelPose* from = &run.snapshot;
            if (!run.fromSnapshot) {
                EvaluateState(layer.states[run.from], run.fromTime, stateB_);
                from = &stateB_;
            }
            // A fade that is 0.05 into a length of 0.2 gives the new state a weight of 0.25.
            const float w = run.fade / run.fadeLength;
            result.Reset(n);
            for (size_t p = 0; p < n; ++p) {
                // The snapshot can have fewer parts than the current model, for example when no
                // pose had been composed before it was taken. Parts beyond its end count as
                // undriven.
                const bool inFrom = p < from->driven.size() && from->driven[p];
                if (!inFrom && !stateA_.driven[p]) continue;
                // A side that leaves the part alone shows what is below.
                const PartPose& below = additive ? rest : pose_.parts[p];
                // For an additive layer, below is the rest pose, because the result is composed
                // onto the lower layers afterwards. Using their pose here would add it twice.
                const PartPose& a = inFrom ? from->parts[p] : below;
                const PartPose& b = stateA_.driven[p] ? stateA_.parts[p] : below;
                result.parts[p] = Mix(a, b, w);
                result.driven[p] = 1;
            }
        }
        for (size_t p = 0; p < n; ++p) {
            if (!result.driven[p]) continue;
            // An additive layer has its offset from rest scaled first: a 30 degree turn at weight
            // 0.5 adds 15 degrees. An ordinary layer moves the part from the pose below towards
            // its own.
            if (additive)
                pose_.parts[p] = Compose(pose_.parts[p], Mix(rest, result.parts[p], run.weight));
            else
                pose_.parts[p] = Mix(pose_.parts[p], result.parts[p], run.weight);
            pose_.driven[p] = 1;
        }
    }
    // EnsureBound has succeeded only if there is a renderer, so the pointer needs no test here.
    MeshRenderer* r = TargetRenderer();
    r->partPose.resize(n);
    for (size_t p = 0; p < n; ++p) r->partPose[p] = pose_.parts[p].Matrix();
}

// Uses the pose last written to the renderer and does not evaluate a new one. For an unknown part
// it returns the renderer's own matrix, and without a renderer that of this object.
glm::mat4 Animator::PartWorldMatrix(std::string_view part) {
    MeshRenderer* r = TargetRenderer();
    const glm::mat4 world = r ? r->transform().localToWorldMatrix() : transform().localToWorldMatrix();
    const int index = PartIndex(part);
    if (index < 0 || !r) return world;
    // A valid index implies that PartIndex has bound the model, so modelData_ is set here.
    Renderer::PartMatrices(*modelData_, world, r->partPose, partWorld_);
    return partWorld_[index];
}

// --- Listeners and attachments ---

int Animator::AddEventListener(std::string eventName, EventHandler handler) {
    // Ids count upwards and are not handed out again, so removing an old id cannot hit a newer
    // listener. An empty event name receives every event.
    listeners_.push_back({nextListener_, std::move(eventName), std::move(handler)});
    return nextListener_++;
}

void Animator::RemoveEventListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

// Adding the same attachment twice has no effect, so it follows once per step.
void Animator::AddAttachment(PartAttachment& attachment) {
    for (const auto& a : attachments_)
        if (a.Get() == &attachment) return;
    attachments_.emplace_back(&attachment);
}

// Also clears out handles whose attachment no longer exists.
void Animator::RemoveAttachment(PartAttachment& attachment) {
    attachments_.erase(
        std::remove_if(attachments_.begin(), attachments_.end(),
                       [&](const Handle<PartAttachment>& h) { return !h || h.Get() == &attachment; }),
        attachments_.end());
}

}  // namespace tb
