/*
 * Walks the loaded scenes, their root objects and the crop fields below each root, and copies what
 * it finds into plain values. The result keeps no pointer into a scene, so it can outlive the
 * fields, but it shows only the moment of the call.
 */
#include "farm/FieldState.h"

#include "core/PlayerPrefSave.h"
#include "farm/FieldController.h"
#include "farm/ItemOnField.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

std::vector<FieldSnapshot> DescribeFields(tb::Engine& engine) {
    std::vector<FieldSnapshot> out;
    for (const auto& scene : engine.scenes().loadedScenes()) {
        for (const auto& root : scene->roots()) {
            std::vector<FieldController*> fields;
            root->GetComponentsInChildren<FieldController>(fields);
            for (const FieldController* field : fields) {
                FieldSnapshot s;
                s.name = field->gameObject().name();
                s.path = field->gameObject().Path();
                s.position = field->transform().position();
                s.status = StatusText(field->currentStatus, kStatusFieldNames);
                s.secondsLeft = field->currentStatus == StatusField::growing ? field->time : 0.0f;
                s.idProduct = field->idProduct;
                // A tile whose handle no longer resolves is left out, so an index in the snapshot
                // can differ from the index in the field's own list.
                for (const auto& handle : field->ListItemOnField)
                    if (const ItemOnField* tile = handle.Get())
                        s.tiles.push_back({tile->transform().position(), tile->onTree});
                out.push_back(std::move(s));
            }
        }
    }
    return out;
}
