// Names and places of the build's synthesised clips (see GeneratedAudio.h).
#include "platform/audio/GeneratedAudio.h"

#include <fmt/format.h>

#include <fstream>

#include "platform/base/Paths.h"

namespace tb::GeneratedAudio {

// Builds the folder, file path and name of a generated clip, and reads the list of clips from that
// folder's manifest, without checking that a listed or named clip exists.
std::filesystem::path Dir() {
    return Paths::GeneratedAssetDir() / "audio";
}

std::filesystem::path ClipFile(std::string_view name, const std::filesystem::path& dir) {
    return dir / (std::string(name) + ".wav");
}

std::string EffectName(int index) {
    // Two digits is a minimum width: 7 gives "sfx_07", 123 gives "sfx_123".
    return fmt::format("sfx_{:02}", index);
}

std::vector<std::string> ListClips(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::ifstream in(dir / "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Names keep the manifest's order, and duplicates stay.
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

}  // namespace tb::GeneratedAudio
