/*
 * Gathers a snapshot of the trees by walking the roots of the loaded scenes and the TreeController
 * components below each root. The values are copied out, so the caller gets plain data and no
 * pointer into a scene.
 */
#include "farm/TreeState.h"

#include <algorithm>

#include "core/PlayerPrefSave.h"
#include "farm/TreeController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

std::vector<TreeSnapshot> DescribeTrees(tb::Engine& engine) {
    std::vector<TreeSnapshot> out;
    for (const auto& scene : engine.scenes().loadedScenes()) {
        for (const auto& root : scene->roots()) {
            std::vector<TreeController*> trees;
            root->GetComponentsInChildren<TreeController>(trees);
            for (const TreeController* tree : trees) {
                TreeSnapshot s;
                s.name = tree->gameObject().name();
                s.path = tree->gameObject().Path();
                s.position = tree->transform().position();
                s.status = StatusText(tree->statusTree, kStatusTreeNames);
                // Other states report 0 whatever time holds, and a growing tree whose time has run
                // to -0.2 reports 0 too.
                s.secondsLeft = tree->statusTree == StatusTree::growing ? std::max(tree->time, 0.0f) : 0.0f;
                s.idProduct = tree->idProduct;
                s.fruits = tree->FruitsOnTree();
                s.harvesting = tree->isActionHarvest;
                out.push_back(std::move(s));
            }
        }
    }
    return out;
}
