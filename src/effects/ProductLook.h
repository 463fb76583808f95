// The colour that stands for a product in its effects: the colour covering
// the largest area of the product's model (orange for a carrot, gold for
// wheat), read from the baked model so it always matches the farm.
#pragma once
#include <glm/vec4.hpp>

namespace tb {
class Engine;
struct ModelData;
}  // namespace tb
struct ItemProduct;

// The dominant colour of a model by triangle area; `fallback` when the
// model has no triangles.
glm::vec4 DominantColor(const tb::ModelData& model, const glm::vec4& fallback);
// The product's colour (the house gold when no picture is drawn, headless).
glm::vec4 ProductColor(tb::Engine& engine, const ItemProduct& product);
