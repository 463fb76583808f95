/*
 * Walks the loaded scenes root by root, gathers the animal controllers under each root and copies
 * their fields into plain values, so the result holds no pointers into the scene.
 */
#include "farm/PenState.h"

#include "core/PlayerPrefSave.h"
#include "farm/AnimalController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

std::vector<PenSnapshot> DescribePens(tb::Engine& engine) {
    std::vector<PenSnapshot> out;
    for (const auto& scene : engine.scenes().loadedScenes()) {
        for (const auto& root : scene->roots()) {
            std::vector<AnimalController*> pens;
            root->GetComponentsInChildren<AnimalController>(pens);
            for (const AnimalController* pen : pens) {
                PenSnapshot s;
                s.name = pen->gameObject().name();
                s.path = pen->gameObject().Path();
                s.position = pen->transform().position();
                s.status = StatusText(pen->status, kStatusAnimalNames);
                // A hungry or harvest pen reports 0 whatever its time field still holds.
                s.secondsLeft = pen->status == StatusAnimal::grow ? pen->time : 0.0f;
                s.idFood = pen->idFood;
                s.foodNeed = pen->foodNeed;
                s.idProduct = pen->idProduct;
                // Empty handles and pieces hidden by themselves or by a parent don't count: five
                // handles, one empty and two hidden, give 2.
                for (const auto& piece : pen->listProductHarvest)
                    if (const tb::GameObject* g = piece.Get(); g && g->activeInHierarchy()) ++s.pieces;
                out.push_back(std::move(s));
            }
        }
    }
    return out;
}
