// A crop field: one zone over the whole patch (the avatar is "on the
// field") and a row-by-row grid of 1 m tiles, each with its own small zone
// (the avatar's action touches it), its soil and its two looks: sprout
// (look 0) and ripe crop (look 1). A tutorial field's tiles start ripe, as
// a never-saved tutorial field does. The field's FieldController and each
// tile's ItemOnField are wired here; the growth timer floats over "Timer".
#include <cmath>

#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "farm/FarmPrefabs.h"
#include "farm/FieldController.h"
#include "farm/ItemOnField.h"
#include "platform/scene/GameObject.h"

void BuildFieldPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    auto& field = at.AddComponent<FieldController>();
    field.idProduct = ReadProductId(values, "product");
    const std::string crop = values.Text("crop");
    const int tiles = values.Int("tiles", 1, 36);
    const int columns = values.Int("columns", 3, 1, 12);
    const bool isTut = values.Bool("isTut", false);
    field.isTut = isTut;
    // As built, a field is free; a never-saved tutorial field becomes ripe when it loads.
    field.currentStatus = StatusField::free;

    const int rows = (tiles + columns - 1) / columns;
    const int wide = std::min(tiles, columns);
    layout::AddZone(at, {0.0f, 1.0f, 0.0f}, {float(wide) + 1.0f, 2.0f, float(rows) + 1.0f});

    tb::GameObject& grid = at.CreateChild("Tiles");
    for (int i = 0; i < tiles; ++i) {
        const int col = i % columns, row = i / columns;
        const glm::vec3 local(float(col) - float(wide - 1) * 0.5f, 0.0f, float(row) - float(rows - 1) * 0.5f);
        tb::GameObject& tile = layout::AddAnchor(grid, "Tile_" + std::to_string(i), local);
        layout::AddZone(tile, {0.0f, 0.3f, 0.0f}, {0.9f, 0.6f, 0.9f});
        context.AddModel(tile, "soil_tile", values.Here());
        tb::GameObject& sprout = layout::AddAnchor(tile, "Sprout", glm::vec3(0.0f), false);
        tb::GameObject& ripe = layout::AddAnchor(tile, "Ripe", glm::vec3(0.0f), isTut);
        // Turn every other look a little so a row does not read as copies.
        const glm::vec3 turn(0.0f, float((i * 37) % 90) - 45.0f, 0.0f);
        sprout.transform().SetLocalEulerAngles(turn);
        ripe.transform().SetLocalEulerAngles(turn);
        if (!crop.empty()) {
            context.AddModel(sprout, crop + "_sprout", values.Where("crop"));
            context.AddModel(ripe, crop + "_ripe", values.Where("crop"));
        }
        auto& item = tile.AddComponent<ItemOnField>();
        item.objStatus = {&sprout, &ripe};
        item.isTut = isTut;
        field.ListItemOnField.push_back(&item);
    }
    // The growth timer floats low over the middle of the field while it
    // grows, under the avatar's head when it stands at the field's edge.
    field.timerAnchor = &layout::AddAnchor(at, "Timer", {0.0f, 1.0f, 0.0f}, false);
}
