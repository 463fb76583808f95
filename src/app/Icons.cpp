#include "app/Icons.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/base/TextFile.h"
#include "platform/render/Renderer.h"

bool Icons::Load(tb::Renderer& renderer, const std::filesystem::path& table, std::string& error) {
    nlohmann::json doc;
    std::string why;
    if (!tb::ReadJsonFile(table, doc, why)) {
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
    std::vector<std::pair<std::string, std::string>> iconToModel;
    std::set<std::string> models;
    for (auto it = icons->begin(); it != icons->end(); ++it) {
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
    atlas_ = renderer.BakeIcons(names, cellSize);
    sprites_.SetAtlas(&atlas_);
    for (const auto& [icon, model] : iconToModel) {
        if (auto uv = atlas_.Find(model)) {
            sprites_.Add(icon, tb::SpriteInfo{atlas_.texture, uv->min, uv->max, glm::vec2(float(cellSize))});
        }
    }
    count_ = iconToModel.size();
    return true;
}
