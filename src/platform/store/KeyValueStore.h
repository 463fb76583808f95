// The save store: int, float and text values under text keys. Every game
// value lives here; nothing of the game caches it.
//
// Contract shared by every implementation:
//  - A read of an absent key, or of a key that holds another kind than the
//    reader asks for, gives no value; the wrong-kind case logs one line.
//  - A write replaces whatever the key held, whatever its kind.
//  - Writes made during one frame become durable together: CommitFrame()
//    ends the frame (the engine calls it after every frame), Flush() also
//    forces the data to disk (pause, quit, and the service keys).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

enum class ValueKind { Int, Float, Text };

// "int", "float" or "text".
const char* ValueKindName(ValueKind kind);
// Parses the names above; false for anything else.
bool ParseValueKind(std::string_view text, ValueKind& out);

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<int32_t> GetInt(std::string_view key) = 0;
    virtual std::optional<float> GetFloat(std::string_view key) = 0;
    virtual std::optional<std::string> GetText(std::string_view key) = 0;
    // The kind stored under the key, or none when the key is absent.
    virtual std::optional<ValueKind> KindOf(std::string_view key) = 0;

    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetText(std::string_view key, std::string_view value) = 0;

    // Every key, sorted (automation and debugging; not for game logic).
    virtual std::vector<std::string> Keys() = 0;

    // Ends the current frame's batch of writes.
    virtual void CommitFrame() = 0;
    // Commits and forces everything written so far to persistent storage.
    virtual void Flush() = 0;

    bool HasKey(std::string_view key) { return KindOf(key).has_value(); }
    int32_t GetInt(std::string_view key, int32_t fallback) { return GetInt(key).value_or(fallback); }
    float GetFloat(std::string_view key, float fallback) { return GetFloat(key).value_or(fallback); }
    std::string GetText(std::string_view key, std::string_view fallback) {
        auto v = GetText(key);
        return v ? *v : std::string(fallback);
    }

    // The store of the game that is running, or null. Set by the engine
    // for its lifetime; the game's static save accessor reads it.
    static KeyValueStore* Current();
    static void SetCurrent(KeyValueStore* store);
    // Changes at every SetCurrent(), so what was learnt about one store's
    // contents is not taken for another's (a new store may reuse an address).
    static uint64_t CurrentGeneration();

protected:
    // The one log line of a wrong-kind read, shared by the implementations.
    static void WarnWrongKind(std::string_view key, ValueKind stored, ValueKind asked);
};

}  // namespace tb
