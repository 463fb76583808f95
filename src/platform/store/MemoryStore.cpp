// In-memory save store.
#include "platform/store/MemoryStore.h"

namespace tb {

// T and `asked` must name the same kind: T picks the value, while `asked` only words the warning.
template <typename T>
std::optional<T> MemoryStore::Read(std::string_view key, ValueKind asked) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    // The cast relies on the variant listing its alternatives in enum order: a stored float has
    // index 1, which is ValueKind::Float. Reordering either one would mislabel values here and in
    // KindOf.
    WarnWrongKind(key, static_cast<ValueKind>(it->second.index()), asked);
    return std::nullopt;
}

std::optional<int32_t> MemoryStore::GetInt(std::string_view key) {
    return Read<int32_t>(key, ValueKind::Int);
}
std::optional<float> MemoryStore::GetFloat(std::string_view key) {
    return Read<float>(key, ValueKind::Float);
}
std::optional<std::string> MemoryStore::GetText(std::string_view key) {
    return Read<std::string>(key, ValueKind::Text);
}

std::optional<ValueKind> MemoryStore::KindOf(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<ValueKind>(it->second.index());
}

void MemoryStore::SetInt(std::string_view key, int32_t value) {
    // Assigning an int32_t also switches the variant's alternative, so a key that held text
    // becomes an int.
    values_.insert_or_assign(std::string(key), value);
}
void MemoryStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
}
void MemoryStore::SetText(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}

std::vector<std::string> MemoryStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    // The map iterates in key order, so no sort is needed; the order is bytewise, with "B" before
    // "a".
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

}  // namespace tb
