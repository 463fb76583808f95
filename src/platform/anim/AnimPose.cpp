// Channel curves, clip evaluation and pose mixing.
#include "platform/anim/AnimPose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/AnimController.h"

namespace tb {
namespace {

// Turns a clip and a time into moves and turns of a model's parts, and supplies the arithmetic for
// mixing such poses. EvaluateClip brings the time into the clip with ClipTime, evaluates each
// mapped channel there, adds the value to its part and marks that part as driven. Channels build
// on what the pose already holds, so the pose must be Reset to the model's part count first.
constexpr float kTwoPi = 6.28318530718f;

// Rounds down rather than towards zero, so negative input still wraps upwards: -0.25 gives 0.75.
// The triangle wave relies on this when its phase is below a quarter.
float Fraction(float x) {
    return x - std::floor(x);
}

}  // namespace

float AnimChannel::Evaluate(float time, float length) const {
    switch (wave) {
        case Wave::Constant:
            return offset;
        case Wave::Sine: {
            const float p = time / length * cycles + phase;
            return offset + amplitude * std::sin(kTwoPi * p);
        }
        case Wave::Triangle: {
            // Same phase as the sine: 0 at the start, +1 a quarter in.
            const float p = time / length * cycles + phase;
            // At p = 0 the fraction is 0.75, so 4 * 0.25 - 1 = 0. At p = 0.25 it is 0 and the
            // result is +1; at p = 0.75 it is 0.5 and the result is -1.
            return offset + amplitude * (4.0f * std::abs(Fraction(p - 0.25f) - 0.5f) - 1.0f);
        }
        case Wave::Keys: {
            if (keys.empty()) return 0.0f;
            if (time <= keys.front().time) return keys.front().value;
            if (time >= keys.back().time) return keys.back().value;
            // The keys must be sorted by time. The two end checks leave a time that lies inside
            // the range, so a key exists on both sides, and b is strictly later than a, which
            // keeps the divisor above zero.
            auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                         [](float t, const AnimKey& k) { return t < k.time; });
            const AnimKey& b = *next;
            const AnimKey& a = *(next - 1);
            float u = (time - a.time) / (b.time - a.time);
            if (smoothKeys) u = u * u * (3.0f - 2.0f * u);
            return a.value + (b.value - a.value) * u;
        }
    }
    return 0.0f;
}

glm::mat4 PartPose::Matrix() const {
    return glm::translate(glm::mat4(1.0f), move) * glm::mat4_cast(turn);
}

PartPose Mix(const PartPose& a, const PartPose& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return {glm::mix(a.move, b.move, t), glm::normalize(glm::slerp(a.turn, b.turn, t))};
}

PartPose Compose(const PartPose& base, const PartPose& add) {
    // The added turn happens about the axes the base turn has produced. The moves are simply
    // summed; the base turn does not rotate the added move.
    return {base.move + add.move, glm::normalize(base.turn * add.turn)};
}

void ModelPose::Reset(size_t count) {
    parts.assign(count, PartPose{});
    driven.assign(count, 0);
}

float ClipTime(const AnimClip& clip, float time) {
    // With a length of 2, a time of 5 gives the fraction 0.5 and so 1.0. A time of exactly 2 wraps
    // to 0.
    if (clip.loop) return Fraction(time / clip.length) * clip.length;
    return std::clamp(time, 0.0f, clip.length);
}

void EvaluateClip(const AnimClip& clip, const std::vector<int>& channelParts, float time, ModelPose& out) {
    const float t = ClipTime(clip, time);
    for (size_t i = 0; i < clip.channels.size() && i < channelParts.size(); ++i) {
        const int part = channelParts[i];
        if (part < 0 || part >= int(out.parts.size())) continue;
        const AnimChannel& ch = clip.channels[i];
        const float v = ch.Evaluate(t, clip.length);
        PartPose& p = out.parts[part];
        // Channels apply in file order, each about the part's axes as the
        // earlier ones left them.
        if (ch.kind == ChannelKind::Rotate)
            p.turn = p.turn * glm::angleAxis(glm::radians(v), ch.axis);
        else
            p.move += ch.axis * v;
        out.driven[part] = 1;
    }
}

}  // namespace tb
