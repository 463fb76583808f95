#include "core/SCR_Pool.h"

#include "platform/scene/Engine.h"

std::vector<PoolEntry> SCR_Pool::entries;

PoolEntry& SCR_Pool::EntryFor(tb::GameObject& templateObject) {
    for (auto& e : entries)
        if (e.templateObject.Get() == &templateObject) return e;
    entries.push_back(PoolEntry{tb::Handle<tb::GameObject>(&templateObject), {}});
    return entries.back();
}

tb::GameObject* SCR_Pool::GetFreeObject(tb::GameObject& templateObject) {
    return GetFreeObjectFromEntry(EntryFor(templateObject), templateObject);
}

tb::GameObject* SCR_Pool::GetFreeObjectFromEntry(PoolEntry& entry, tb::GameObject& templateObject) {
    tb::GameObject* chosen = nullptr;
    for (auto& h : entry.list) {
        tb::GameObject* copy = h.Get();
        if (copy && !copy->activeSelf() && !copy->isDestroying()) {
            chosen = copy;
            break;
        }
    }
    if (!chosen) {
        chosen = &templateObject.engine().scenes().Instantiate(templateObject);
        entry.list.push_back(tb::Handle<tb::GameObject>(chosen));
    }
    chosen->SetActive(true);
    return chosen;
}

std::vector<tb::GameObject*> SCR_Pool::GetObjectList(tb::GameObject& templateObject) {
    std::vector<tb::GameObject*> out;
    for (auto& h : EntryFor(templateObject).list)
        if (tb::GameObject* g = h.Get()) out.push_back(g);
    return out;
}

void SCR_Pool::DeactivateAllObject() {
    for (auto& e : entries) {
        for (auto& h : e.list) {
            if (tb::GameObject* g = h.Get()) {
                g->SetParent(nullptr);
                g->SetActive(false);
            }
        }
    }
}

void SCR_Pool::Flush() { entries.clear(); }
