// The save store kept in memory only: unit tests, benchmarks and the bot.
// Same contract as every KeyValueStore; CommitFrame and Flush only count
// their calls so tests can see that a flush was asked for.
#pragma once
#include <map>
#include <string>
#include <variant>

#include "platform/store/KeyValueStore.h"

namespace tb {

class MemoryStore final : public KeyValueStore {
public:
    std::optional<int32_t> GetInt(std::string_view key) override;
    std::optional<float> GetFloat(std::string_view key) override;
    std::optional<std::string> GetText(std::string_view key) override;
    std::optional<ValueKind> KindOf(std::string_view key) override;

    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetText(std::string_view key, std::string_view value) override;

    std::vector<std::string> Keys() override;

    void CommitFrame() override { ++commitCount_; }
    void Flush() override { ++flushCount_; }

    // Calls so far (tests: "this write forced a flush").
    int commitCount() const { return commitCount_; }
    int flushCount() const { return flushCount_; }

    using KeyValueStore::GetFloat;
    using KeyValueStore::GetInt;
    using KeyValueStore::GetText;

private:
    // Alternative index is the ValueKind.
    using Value = std::variant<int32_t, float, std::string>;
    template <typename T>
    std::optional<T> Read(std::string_view key, ValueKind asked);

    std::map<std::string, Value, std::less<>> values_;
    int commitCount_ = 0;
    int flushCount_ = 0;
};

}  // namespace tb
