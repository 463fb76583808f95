// Animation controllers as data (assets/anim/<name>.json, see
// docs/animation.md): parameters, procedural clips that turn and move the
// named parts of a model, and layers of states joined by transitions on
// triggers, parameter conditions and clip exit times. Parsing validates
// the whole file and names the file and the field at fault; once parsed,
// every name is resolved to an index, so an Animator never looks up
// strings while it plays.
#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

enum class AnimParamType { Float, Int, Bool, Trigger };
// "a float", "an int", "a bool", "a trigger": for messages.
const char* AnimParamTypeText(AnimParamType type);

struct AnimParam {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

// One moving value of a clip: a turn about an axis (degrees) or a move
// along a direction (metres) of one part, over the clip's time.
enum class ChannelKind { Rotate, Move };
enum class Wave { Constant, Sine, Triangle, Keys };

struct AnimKey {
    float time = 0.0f;  // seconds into the clip
    float value = 0.0f;
};

struct AnimChannel {
    std::string part;       // model part name; "@root" is the model's first part
    bool optional = false;  // models without the part are fine (sheep have no tail)
    ChannelKind kind = ChannelKind::Rotate;
    glm::vec3 axis{1.0f, 0.0f, 0.0f};  // unit length
    Wave wave = Wave::Constant;
    float offset = 0.0f;     // constant part of the value
    float amplitude = 0.0f;  // swing either side of the offset
    float cycles = 1.0f;     // waves per clip length
    float phase = 0.0f;      // fraction of a wave the curve is ahead
    bool smoothKeys = true;  // eased between keys (else straight lines)
    std::vector<AnimKey> keys;

    // The value at `time` seconds of a clip `length` seconds long.
    float Evaluate(float time, float length) const;
};

// A named moment of a clip that listeners hear (the "zzz" of a sleep pose).
struct AnimEvent {
    float time = 0.0f;
    std::string name;
};

struct AnimClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = true;     // else it holds its last frame
    std::vector<AnimChannel> channels;
    std::vector<AnimEvent> events;
};

// A state plays one clip, blends clips by a parameter (1D, by thresholds),
// or plays nothing (the layer below shows through).
struct AnimBlendPoint {
    float threshold = 0.0f;
    int clip = -1;
};

struct AnimState {
    std::string name;
    int clip = -1;                      // single clip, or -1
    int blendParameter = -1;            // 1D blend: parameter index, or -1
    std::vector<AnimBlendPoint> blend;  // thresholds ascending
    float speed = 1.0f;                 // multiplies the animator's speed

    bool IsEmpty() const { return clip < 0 && blend.empty(); }
};

enum class ConditionOp { Trigger, IsTrue, IsFalse, Greater, Less, GreaterEqual, LessEqual, Equal, NotEqual };

struct AnimCondition {
    int parameter = -1;
    ConditionOp op = ConditionOp::Trigger;
    float value = 0.0f;
};

struct AnimTransition {
    int from = -1;  // state index; -1: from any state
    int to = -1;
    std::vector<AnimCondition> conditions;  // all must hold
    float exitTime = -1.0f;                 // normalized time of `from` to wait for; < 0: none
    float duration = 0.15f;                 // crossfade seconds; 0 jumps
    bool allowSelf = false;                 // an any-state transition may restart its own target
};

enum class LayerBlending {
    Override,  // a state's parts replace the pose of the layers below
    Additive,  // a state's turns and moves add onto it
};

struct AnimLayer {
    std::string name;
    LayerBlending blending = LayerBlending::Override;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // any-state ones first, then in file order

    int FindState(std::string_view name) const;  // -1 when absent
};

struct AnimController {
    std::string name;
    std::string source;               // the file it came from (for messages)
    std::vector<std::string> models;  // models it is made for (checked by tests)
    std::vector<AnimParam> parameters;
    std::vector<AnimClip> clips;
    std::vector<AnimLayer> layers;

    int FindParameter(std::string_view name) const;
    int FindClip(std::string_view name) const;
};

// Parses one controller. `source` names the file in messages; `fallbackName`
// is used when the file has no "name". On failure `error` reads like
// "assets/anim/farmer.json: layers[1].transitions[0].to: no state named "x"".
bool ParseAnimController(const std::string& jsonText, std::string_view source, std::string_view fallbackName,
                         AnimController& out, std::string& error);

}  // namespace tb
