// The per-instance values of one prefab entry in a layout file, read with
// validation. Every read names the field it checks, so a problem becomes one
// message "<file>: <field path> (<object path>): <problem>"; reads that fail
// return the fallback and the build goes on, so one load reports every fault
// of the file. Keys nobody read are reported as unknown (typos).
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

class PrefabValues {
public:
    // `object` must outlive the reader. `field` is the entry's field path in
    // the file ("objects[0].children[2]"), `objectPath` the built object's
    // path ("Farm/Fields/Field_Wheat_1"). Keys in `ignored` are never read
    // nor reported (the loader's own node keys).
    PrefabValues(const nlohmann::json& object, std::string file, std::string field, std::string objectPath,
                 std::vector<std::string>& errors, std::set<std::string, std::less<>> ignored = {});

    bool Has(std::string_view key) const;

    // Required values: a missing or bad value is reported and the fallback
    // (min, false, "", zero) is returned.
    int Int(std::string_view key, int min, int max);
    float Float(std::string_view key, float min, float max);
    bool Bool(std::string_view key);
    std::string Text(std::string_view key);
    glm::vec2 Vec2(std::string_view key);
    glm::vec3 Vec3(std::string_view key);
    // One of `names`; returns its index.
    int Choice(std::string_view key, const std::vector<std::string_view>& names);

    // Optional values: `fallback` when the key is absent; a present but bad
    // value is reported.
    int Int(std::string_view key, int fallback, int min, int max);
    float Float(std::string_view key, float fallback, float min, float max);
    bool Bool(std::string_view key, bool fallback);
    std::string Text(std::string_view key, std::string_view fallback);
    glm::vec2 Vec2(std::string_view key, glm::vec2 fallback);
    glm::vec3 Vec3(std::string_view key, glm::vec3 fallback);

    // A list of objects (each read with its own reader). Required lists must
    // hold at least `minCount` entries; an absent optional list is empty.
    std::vector<PrefabValues> Objects(std::string_view key, size_t minCount);
    std::vector<PrefabValues> OptionalObjects(std::string_view key);
    // A list of texts; an entry may be null when `allowNull` (read as "").
    std::vector<std::string> Texts(std::string_view key, size_t minCount, bool allowNull = false);

    // "<file>: <field>.<key> (<object>)": where a message about `key` points.
    std::string Where(std::string_view key) const;
    // The entry itself.
    std::string Here() const;
    void Error(std::string_view key, std::string_view message);
    // Reports every key present that no read asked for (not the ignored ones).
    void ReportUnknown();

    const std::string& objectPath() const { return objectPath_; }
    // The values as written, compact JSON without the ignored keys.
    std::string Dump() const;

private:
    const nlohmann::json* Find(std::string_view key, bool required);
    double Number(std::string_view key, bool required, double fallback, double min, double max, bool whole);
    bool VectorValue(std::string_view key, bool required, float* out, int count);
    bool NumberAt(const nlohmann::json& v, std::string_view key, double min, double max, bool whole, double& out);
    bool VectorAt(const nlohmann::json& v, std::string_view key, float* out, int count);

    const nlohmann::json* object_;
    std::string file_;
    std::string field_;
    std::string objectPath_;
    std::vector<std::string>* errors_;
    std::set<std::string, std::less<>> ignored_;
    std::set<std::string, std::less<>> read_;
};
