// Kind names and the running game's store.
#include "platform/store/KeyValueStore.h"

#include "platform/base/Log.h"

namespace tb {
namespace {
KeyValueStore* g_current = nullptr;
// Also counts a SetCurrent with null or with the same store again, so compare it for equality
// only.
uint64_t g_generation = 0;
}  // namespace

const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::Text:
            return "text";
    }
    // Reached when a number outside the enum, such as 3, was cast to ValueKind.
    return "unknown";
}

bool ParseValueKind(std::string_view text, ValueKind& out) {
    // Matching goes through ValueKindName, so both directions share one spelling; a new kind must
    // join this list to be parsed. The match is exact, and `out` stays untouched on failure.
    for (ValueKind k : {ValueKind::Int, ValueKind::Float, ValueKind::Text}) {
        if (text == ValueKindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

KeyValueStore* KeyValueStore::Current() {
    return g_current;
}
void KeyValueStore::SetCurrent(KeyValueStore* store) {
    g_current = store;
    ++g_generation;
}
uint64_t KeyValueStore::CurrentGeneration() {
    return g_generation;
}

void KeyValueStore::WarnWrongKind(std::string_view key, ValueKind stored, ValueKind asked) {
    Log::Warn("Save key '{}' holds a {} value but was read as {}; using the default.", key,
              ValueKindName(stored), ValueKindName(asked));
}

}  // namespace tb
