// Where the clips synthesised at build time live and what they are called:
// <generated assets>/audio/<name>.wav, listed in manifest.txt there. Effect
// clips are named after the game's sound index ("sfx_02"); the loops are
// "music_loop", "ambience_loop" and "rain_loop".
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tb::GeneratedAudio {

// The folder of generated clips.
std::filesystem::path Dir();
// The file of a generated clip.
std::filesystem::path ClipFile(std::string_view name, const std::filesystem::path& dir = Dir());
// The clip name of a sound index: 2 -> "sfx_02".
std::string EffectName(int index);
// The clips the synthesiser wrote into `dir`, in its order (from its
// manifest); empty when the folder has no manifest.
std::vector<std::string> ListClips(const std::filesystem::path& dir = Dir());

}  // namespace tb::GeneratedAudio
