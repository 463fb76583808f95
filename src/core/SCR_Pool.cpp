#include "core/SCR_Pool.h"

#include "platform/scene/Engine.h"

namespace {

// The pool's buckets in one game, in the order their templates were first
// asked for.
struct PoolEntries {
    std::vector<PoolEntry> entries;
};

std::vector<PoolEntry>& EntriesOf(tb::Engine& engine) { return engine.PerGame<PoolEntries>().entries; }

std::vector<PoolEntry>* RunningEntries() {
    tb::Engine* engine = tb::Engine::Current();
    return engine ? &EntriesOf(*engine) : nullptr;
}

}  // namespace

PoolEntry& SCR_Pool::EntryFor(std::vector<PoolEntry>& entries, tb::GameObject& templateObject) {
    for (auto& e : entries)
        if (e.templateObject.Get() == &templateObject) return e;
    entries.push_back(PoolEntry{tb::Handle<tb::GameObject>(&templateObject), {}});
    return entries.back();
}

tb::GameObject* SCR_Pool::GetFreeObject(tb::GameObject& templateObject) {
    return GetFreeObjectFromEntry(EntryFor(EntriesOf(templateObject.engine()), templateObject), templateObject);
}

tb::GameObject* SCR_Pool::GetFreeObjectFromEntry(PoolEntry& entry, tb::GameObject& templateObject) {
    for (auto& h : entry.list) {
        tb::GameObject* copy = h.Get();
        if (copy && !copy->activeSelf() && !copy->isDestroying()) {
            copy->SetActive(true);
            return copy;
        }
    }
    // The copy wakes inside Instantiate and may ask the pool for copies of
    // other templates, which can grow the bucket list and move `entry`: the
    // bucket is looked up again afterwards (a Flush meanwhile makes a new one).
    tb::Engine& engine = templateObject.engine();
    tb::GameObject* chosen = &engine.scenes().Instantiate(templateObject);
    EntryFor(EntriesOf(engine), templateObject).list.push_back(tb::Handle<tb::GameObject>(chosen));
    chosen->SetActive(true);
    return chosen;
}

std::vector<tb::GameObject*> SCR_Pool::GetObjectList(tb::GameObject& templateObject) {
    std::vector<tb::GameObject*> out;
    for (auto& h : EntryFor(EntriesOf(templateObject.engine()), templateObject).list)
        if (tb::GameObject* g = h.Get()) out.push_back(g);
    return out;
}

void SCR_Pool::DeactivateAllObject() {
    std::vector<PoolEntry>* entries = RunningEntries();
    if (!entries) return;
    // Deactivation runs OnDisable, which may ask the pool again: walk by index.
    for (size_t i = 0; i < entries->size(); ++i) {
        std::vector<tb::Handle<tb::GameObject>> copies = (*entries)[i].list;
        for (auto& h : copies) {
            if (tb::GameObject* g = h.Get()) {
                g->SetParent(nullptr);
                g->SetActive(false);
            }
        }
    }
}

void SCR_Pool::Flush() {
    if (std::vector<PoolEntry>* entries = RunningEntries()) entries->clear();
}

size_t SCR_Pool::BucketCount() {
    const std::vector<PoolEntry>* entries = RunningEntries();
    return entries ? entries->size() : 0;
}
