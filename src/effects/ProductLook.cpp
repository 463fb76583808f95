/*
 * Picks one colour to stand for a product by adding up the triangle area of each vertex colour in
 * its model. ProductColor falls back to gold when there is no scene view or no model data.
 */
#include "effects/ProductLook.h"

#include <glm/geometric.hpp>

#include <map>

#include "core/data/ItemProduct.h"
#include "platform/render/Model.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Engine.h"
#include "platform/view/SceneView.h"

glm::vec4 DominantColor(const tb::ModelData& model, const glm::vec4& fallback) {
    std::map<uint32_t, float> area;
    for (const tb::ModelPart& part : model.parts) {
        const auto& v = part.mesh.vertices;
        // Every three vertices form one triangle, counted under its first vertex's colour; the
        // bound skips an incomplete last one.
        for (size_t i = 0; i + 2 < v.size(); i += 3)
            area[v[i].color] += 0.5f * glm::length(glm::cross(v[i + 1].position - v[i].position,
                                                               v[i + 2].position - v[i].position));
    }
    uint32_t best = 0;
    float bestArea = 0.0f;
    for (const auto& [color, a] : area)
        if (a > bestArea) {
            best = color;
            bestArea = a;
        }
    return bestArea > 0.0f ? tb::UnpackColor(best) : fallback;
}

glm::vec4 ProductColor(tb::Engine& engine, const ItemProduct& product) {
    const glm::vec4 gold = tb::ColorFromHex(0xf5c242);
    tb::SceneView* view = engine.GetService<tb::SceneView>();
    const tb::ModelData* model = view ? view->Data(product.obj) : nullptr;
    return model ? DominantColor(*model, gold) : gold;
}
