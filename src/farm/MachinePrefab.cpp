// A production machine: the machine model on a solid body agents walk
// around, its zone all round, the running effect and the timer above it, and
// one spot per production line in front (+Z) where the finished product is
// laid out. The production lines are read and checked here (product and
// material ids against the catalogue).
#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "farm/FarmPrefabs.h"
#include "platform/scene/GameObject.h"

void BuildMachinePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    const std::string model = values.Text("model");
    values.Int("IdNameMachine", 0, 100000);
    const glm::vec3 size = values.Vec3("size", {2.2f, 2.2f, 1.8f});
    std::vector<PrefabValues> lines = values.Objects("lines", 1);
    for (PrefabValues& line : lines) {
        ReadProductId(line, "product");
        for (PrefabValues& material : line.Objects("materials", 1)) {
            ReadProductId(material, "id");
            material.Int("count", 1, 999);
            material.ReportUnknown();
        }
        line.ReportUnknown();
    }

    tb::GameObject& body = at.CreateChild("Body");
    if (!model.empty()) context.AddModel(body, model, values.Where("model"));
    layout::AddSolid(body, {0.0f, size.y * 0.5f, 0.0f}, size);
    layout::AddZone(at, {0.0f, 1.0f, 0.0f}, {size.x + 2.0f, 2.0f, size.z + 2.0f});

    layout::AddAnchor(at, "Fx", {0.0f, size.y + 0.3f, 0.0f}, false);
    layout::AddAnchor(at, "Timer", {0.0f, size.y + 1.0f, 0.0f}, false);
    tb::GameObject& spots = at.CreateChild("PosProducts");
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        const float x = (float(i) - float(n - 1) * 0.5f) * 0.7f;
        layout::AddAnchor(spots, "PosProduct_" + std::to_string(i), {x, 0.0f, size.z * 0.5f + 0.5f});
    }
}
