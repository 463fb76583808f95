/*
 * Turns a JSON table of icon names and model names into one texture atlas with sprites looked up
 * by icon name. Load checks the table, fingerprints what the pixels depend on, then takes a
 * prebuilt atlas that matches or bakes a new one, and last registers the sprites. The atlas and
 * its fingerprint stay in the object, so SavePrebuilt writes what Load left there and has to come
 * after it.
 */
#include "app/Icons.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/base/Log.h"
#include "platform/base/TextFile.h"
#include "platform/render/Renderer.h"

namespace {

// Bumped whenever the way icons are rendered changes, so older files are
// not taken for current ones.
constexpr uint64_t kBakeVersion = 1;

// FNV-1a over what an icon's pixels come from.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    // Hashes the object's raw bytes, so T must be a plain value without padding or pointers, or
    // equal inputs could give different results.
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

uint64_t Fingerprint(const tb::Renderer& renderer, const std::string& table, const std::vector<std::string>& names,
                     int cellSize) {
    Hash h;
    h.Value(kBakeVersion);
    h.Bytes(table.data(), table.size());
    h.Value(cellSize);
    for (const std::string& name : names) {
        // The terminating zero is hashed too and keeps names apart: "ab", "c" and "a", "bc" would
        // otherwise feed in the same bytes.
        h.Bytes(name.data(), name.size() + 1);
        const tb::ModelData* model = renderer.GetModel(renderer.FindModel(name));
        if (!model) continue;
        for (const tb::ModelPart& part : model->parts) {
            h.Value(part.parent);
            h.Value(part.pivot);
            h.Bytes(part.mesh.vertices.data(), part.mesh.vertices.size() * sizeof(tb::MeshVertex));
        }
    }
    return h.value;
}

}  // namespace

bool Icons::Load(tb::Renderer& renderer, const std::filesystem::path& table, std::string& error,
                 const std::filesystem::path& prebuilt) {
    std::string text, why;
    nlohmann::json doc;
    if (!tb::ReadTextFile(table, text, why) || !tb::ParseJsonText(text, doc, why)) {
        error = table.string() + ": " + why;
        return false;
    }
    if (!doc.is_object()) {
        error = table.string() + ": is not a JSON object";
        return false;
    }
    auto icons = doc.find("icons");
    if (icons == doc.end() || !icons->is_object()) {
        error = table.string() + ": icons: missing";
        return false;
    }
    int cellSize = 128;
    if (auto c = doc.find("cellSize"); c != doc.end()) {
        if (!c->is_number_integer() || c->get<int>() < 16 || c->get<int>() > 512) {
            error = table.string() + ": cellSize: must be a whole number from 16 to 512";
            return false;
        }
        cellSize = c->get<int>();
    }
    // Two icons may name the same model; the set keeps it once, so it is baked once and both
    // sprites use that cell.
    std::vector<std::pair<std::string, std::string>> iconToModel;
    std::set<std::string> models;
    for (auto it = icons->begin(); it != icons->end(); ++it) {
        // On an entry that is not an object find returns end(), so the type can be tested
        // afterwards.
        const auto model = it->find("model");
        if (!it->is_object() || model == it->end() || !model->is_string()) {
            error = table.string() + ": icons." + tb::Excerpt(it.key()) + ".model: missing";
            return false;
        }
        if (!renderer.FindModel(model->get<std::string>())) {
            error = table.string() + ": icons." + tb::Excerpt(it.key()) + ".model: no model named \"" +
                    tb::Excerpt(model->get<std::string>()) + "\"";
            return false;
        }
        iconToModel.emplace_back(it.key(), model->get<std::string>());
        models.insert(model->get<std::string>());
    }
    const std::vector<std::string> names(models.begin(), models.end());
    // Needed before LoadPrebuilt, which hands it to the file reader. The table's raw text goes in,
    // so even an added space there calls for a new atlas.
    fingerprint_ = Fingerprint(renderer, text, names, cellSize);
    fromPrebuilt_ = false;
    // Without a picture the atlas is only its layout, which costs nothing.
    if (!prebuilt.empty() && !renderer.IsNull()) {
        std::string why;
        fromPrebuilt_ = LoadPrebuilt(renderer, prebuilt, why);
        if (!fromPrebuilt_) tb::Log::Info("icons: {} {}; rendering them now", prebuilt.string(), why);
    }
    if (!fromPrebuilt_) atlas_ = renderer.BakeIcons(names, cellSize);
    // Swapping with an empty vector gives the memory back, which clear() would not.
    if (atlas_.texture && !keepPixels_) std::vector<uint8_t>().swap(atlas_.pixels);
    sprites_.SetAtlas(&atlas_);
    for (const auto& [icon, model] : iconToModel) {
        // An icon whose model has no cell gets no sprite, yet count_ below still includes it.
        if (auto uv = atlas_.Find(model)) {
            sprites_.Add(icon, tb::SpriteInfo{atlas_.texture, uv->min, uv->max, glm::vec2(float(cellSize))});
        }
    }
    count_ = iconToModel.size();
    return true;
}

bool Icons::LoadPrebuilt(tb::Renderer& renderer, const std::filesystem::path& file, std::string& why) {
    // Filled in a local first, so a refused file leaves atlas_ untouched. The texture is made
    // before the move, while the pixels are still here.
    tb::IconAtlas atlas;
    if (!tb::ReadIconAtlasFile(file, fingerprint_, atlas, why)) return false;
    atlas.texture = renderer.CreateTexture(atlas.width, atlas.height, tb::TextureFormat::Rgba8, atlas.pixels.data(), true);
    atlas_ = std::move(atlas);
    return true;
}

bool Icons::SavePrebuilt(const std::filesystem::path& file, std::string& error) const {
    return tb::WriteIconAtlasFile(file, atlas_, fingerprint_, error);
}
