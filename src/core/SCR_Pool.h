// The object pool: every reusable scene object (effects, product models,
// customers, popup rows) is a copy of a template handed out by the pool.
// A copy is free when it is inactive; returning it means deactivating it.
// Buckets are keyed by the template object itself and hold weak handles,
// so a copy that died with its scene is skipped rather than touched. The
// buckets belong to the running game (Engine::PerGame): a new game starts
// with an empty pool.
#pragma once
#include <vector>

#include "platform/scene/GameObject.h"

struct PoolEntry {
    tb::Handle<tb::GameObject> templateObject;
    std::vector<tb::Handle<tb::GameObject>> list;  // copies in creation order
};

class SCR_Pool {
public:
    // A free copy of the template, now active: the first inactive copy, or a
    // new full copy at the root of the active scene, placed as the template.
    static tb::GameObject* GetFreeObject(tb::GameObject& templateObject);
    // The live copies of a template (an empty bucket is created if needed).
    static std::vector<tb::GameObject*> GetObjectList(tb::GameObject& templateObject);
    // Moves every copy to its scene's root and deactivates it.
    static void DeactivateAllObject();
    // Forgets every bucket (copies are not touched). Called when a scene
    // that owns pooled copies starts.
    static void Flush();

    // Buckets of the running game (0 with no game running).
    static size_t BucketCount();

private:
    static PoolEntry& EntryFor(std::vector<PoolEntry>& entries, tb::GameObject& templateObject);
    static tb::GameObject* GetFreeObjectFromEntry(PoolEntry& entry, tb::GameObject& templateObject);
};
