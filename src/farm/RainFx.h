// The farm's rain effect: the falling rain (tb::RainView on the same object)
// and its own looping sound, with the four operations the weather uses:
// start and stop the rain, start and stop the sound. The sound plays only
// while it rains and only with the sound setting on; its volume is the
// effects volume. One of these is the weather's pooled template.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace tb {
class AudioSource;
class RainView;
}  // namespace tb

class RainFx : public tb::Component {
    TB_COMPONENT(RainFx)
public:
    static constexpr const char* kClipName = "rain_loop";

    RainFx();
    // A copy (the pool's) makes its own sound source when it wakes.
    RainFx(const RainFx& other);
    ~RainFx() override;

    // Rain on, with the sound when the sound setting is on.
    void StartRain();
    // Rain off (the drops in the air finish falling) and the sound stops.
    void StopRain();
    // The loop, at the effects volume; nothing while it does not rain or
    // while the sound setting is off.
    void StartSound();
    void StopSound();

    bool IsRaining() const;
    bool IsSoundPlaying() const;

    void Awake() override;
    void OnDisable() override;

private:
    tb::RainView* View() const;

    std::unique_ptr<tb::AudioSource> source_;
    tb::AudioClip clip_;
};
