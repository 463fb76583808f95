// How the camera rig moves from one virtual camera to the next: a cut, or a
// blend of position, rotation and field of view over a duration along a
// curve. Also the pose interpolation the blend uses.
#pragma once
#include "platform/view/SceneView.h"

namespace tb {

enum class BlendStyle {
    Cut,        // jump at once
    Linear,     // constant speed
    EaseInOut,  // smoothstep: starts and ends gently, half-way at half time
};

struct CameraBlend {
    BlendStyle style = BlendStyle::EaseInOut;
    float duration = 2.0f;  // seconds; 0 or less is a cut whatever the style

    bool IsCut() const { return style == BlendStyle::Cut || duration <= 0.0f; }
    // Blend weight of the incoming camera after `elapsed` seconds (0..1).
    float Weight(float elapsed) const;
};

// Position and field of view (and clip planes) linearly, rotation by slerp.
CameraPose LerpPose(const CameraPose& from, const CameraPose& to, float t);

}  // namespace tb
