/*
 * Keeps prefab types in an ordered map, so Types lists them sorted by name; Find gives null for an
 * unknown type, otherwise a pointer into the map.
 */
#include "core/layout/PrefabRegistry.h"

void PrefabRegistry::Add(std::string type, PrefabFunction build, bool uniqueName) {
    entries_[std::move(type)] = Entry{std::move(build), uniqueName};
}

const PrefabRegistry::Entry* PrefabRegistry::Find(const std::string& type) const {
    auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> PrefabRegistry::Types() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}
