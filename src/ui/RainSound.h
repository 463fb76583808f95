// The hook through which the settings reach the rain's sound. The weather
// registers itself as this engine service while it runs
// (engine.SetService<RainSound>(this), cleared when it goes); with no
// weather in the game the settings simply skip the call.
#pragma once

class RainSound {
public:
    virtual ~RainSound() = default;
    virtual void StartRainSound() = 0;
    virtual void StopRainSound() = 0;
};
