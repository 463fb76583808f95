// The pose of a model's parts while an animator mixes it: per part a move
// and a turn about its pivot (relative to its parent part), and which parts
// a clip or state actually drives. Also evaluation of a clip into a pose.
#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace tb {

struct AnimClip;

struct PartPose {
    glm::vec3 move{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};

    glm::mat4 Matrix() const;
};

PartPose Mix(const PartPose& a, const PartPose& b, float t);
// `add` applied on top of `base` (moves add, turns compose).
PartPose Compose(const PartPose& base, const PartPose& add);

struct ModelPose {
    std::vector<PartPose> parts;
    std::vector<uint8_t> driven;  // 1 where something set the part

    void Reset(size_t count);
};

// Poses `out` (already Reset) with `clip` at `time` seconds; `channelParts`
// maps each channel of the clip to a part index (-1: the model has no such
// part). Looping clips wrap; others hold their last frame.
void EvaluateClip(const AnimClip& clip, const std::vector<int>& channelParts, float time, ModelPose& out);

// The clip-local time of a state `time` seconds in (wrapped or held).
float ClipTime(const AnimClip& clip, float time);

}  // namespace tb
