// Writes a clip as a 16-bit mono PCM WAV file. Loops carry a sampler
// ("smpl") chunk after the audio data marking the whole clip as a forward
// loop, so a player can tell a loop from a one-shot.
#pragma once
#include <filesystem>

#include "Dsp.h"

namespace synth {

// Returns false (and leaves no partial file behind) when writing fails.
bool WriteWav(const std::filesystem::path& file, const Buffer& samples, bool loop);

}  // namespace synth
