// Models as data: a JSON list of coloured primitives, optionally split into
// named parts that turn about their own pivots (for the animation layer).
// Loading validates the file and reports the file and field at fault. See
// docs/models.md for the format.
#pragma once
#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Mesh.h"

namespace tb {

// Named colours shared by all models (assets/models/palette.json).
using Palette = std::map<std::string, uint32_t, std::less<>>;

struct ModelPart {
    std::string name;
    int parent = -1;        // index of the parent part, -1 for the model root
    glm::vec3 pivot{0.0f};  // model-space point the part turns about
    MeshData mesh;          // vertices relative to the pivot
};

struct ModelData {
    std::string name;
    std::vector<ModelPart> parts;  // parents always come before children
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};  // model space, default pose

    int FindPart(std::string_view partName) const;  // -1 when absent
    int TriangleCount() const;
};

// Parses a palette file: {"colors": {"name": "#rrggbb", ...}}.
bool ParsePalette(const std::string& jsonText, std::string_view source, Palette& out, std::string& error);
bool LoadPalette(const std::filesystem::path& file, Palette& out, std::string& error);

// Parses one model. `source` names the file in messages; `fallbackName` is
// used when the model has no "name".
bool ParseModel(const std::string& jsonText, std::string_view source, std::string_view fallbackName,
                const Palette& palette, ModelData& out, std::string& error);
bool LoadModelFile(const std::filesystem::path& file, const Palette& palette, ModelData& out,
                   std::string& error);

// Loads palette.json and every other *.json in a folder, in name order.
// Bad files are skipped and described in `errors`; the rest still load.
std::vector<ModelData> LoadModelFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);

}  // namespace tb
