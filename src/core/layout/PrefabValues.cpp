/*
 * Reads one JSON object field by field and turns each fault into a message in a shared error list,
 * while the caller goes on with a usable value. Typed reads go through Find, which also notes the
 * key as asked for; NumberAt and VectorAt then check the value and write it only when it passes.
 * Objects makes nested readers that extend the field path and add to the same list. ReportUnknown
 * belongs after the last read, since it compares the object's keys with those noted.
 */
#include "core/layout/PrefabValues.h"

#include "platform/base/TextFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

using Json = nlohmann::json;

// Only pointers to the object and the error list are kept, so both must outlive this reader and
// any copy of it; the strings are its own.
PrefabValues::PrefabValues(const Json& object, std::string file, std::string field, std::string objectPath,
                           std::vector<std::string>& errors, std::set<std::string, std::less<>> ignored)
    : object_(&object),
      file_(std::move(file)),
      field_(std::move(field)),
      objectPath_(std::move(objectPath)),
      errors_(&errors),
      ignored_(std::move(ignored)) {}

bool PrefabValues::Has(std::string_view key) const {
    return object_->is_object() && object_->contains(key);
}

std::string PrefabValues::Where(std::string_view key) const {
    // With field "objects[0]" and key "slot" this gives "objects[0].slot"; an empty field gives
    // the key alone.
    const std::string at = field_.empty() ? std::string(key) : field_ + "." + std::string(key);
    if (objectPath_.empty()) return fmt::format("{}: {}", file_, at);
    return fmt::format("{}: {} ({})", file_, at, objectPath_);
}

std::string PrefabValues::Here() const {
    if (objectPath_.empty()) return fmt::format("{}: {}", file_, field_);
    return fmt::format("{}: {} ({})", file_, field_, objectPath_);
}

void PrefabValues::Error(std::string_view key, std::string_view message) {
    // Keys come from the file: keep them short and printable in the message.
    errors_->push_back(fmt::format("{}: {}", tb::Excerpt(Where(key), 200), message));
}

const Json* PrefabValues::Find(std::string_view key, bool required) {
    // Noted before the lookup and whatever the value turns out to be, so a key with a bad value
    // does not get a second message as an unknown field.
    read_.emplace(key);
    if (object_->is_object()) {
        auto it = object_->find(key);
        if (it != object_->end()) return &*it;
    }
    if (required) Error(key, "missing value");
    return nullptr;
}

bool PrefabValues::NumberAt(const Json& v, std::string_view key, double min, double max, bool whole,
                            double& out) {
    if (!v.is_number()) {
        Error(key, whole ? "expected a whole number" : "expected a number");
        return false;
    }
    const double d = v.get<double>();
    // This comes before the range test because NaN compares false with both bounds and would pass
    // it.
    if (!std::isfinite(d)) {
        Error(key, "expected a finite number");
        return false;
    }
    // Whole is judged by value, not by spelling: 5.0 passes, 5.5 does not.
    if (whole && d != std::floor(d)) {
        Error(key, fmt::format("expected a whole number, not {}", d));
        return false;
    }
    if (d < min || d > max) {
        Error(key, fmt::format("{} is out of range ({} to {})", d, min, max));
        return false;
    }
    out = d;
    return true;
}

bool PrefabValues::VectorAt(const Json& v, std::string_view key, float* out, int count) {
    if (!v.is_array() || int(v.size()) != count) {
        Error(key, fmt::format("expected a list of {} numbers", count));
        return false;
    }
    // Entries collect here first, so a bad last entry leaves the fallback in out untouched. The
    // array limits count to 4; the callers pass 2 or 3.
    float tmp[4] = {};
    for (int i = 0; i < count; ++i) {
        const Json& e = v[size_t(i)];
        if (!e.is_number() || !std::isfinite(e.get<double>())) {
            Error(key, fmt::format("entry {} is not a finite number", i));
            return false;
        }
        tmp[i] = e.get<float>();
    }
    for (int i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
}

double PrefabValues::Number(std::string_view key, bool required, double fallback, double min, double max,
                            bool whole) {
    const Json* v = Find(key, required);
    double out = fallback;
    if (v && !NumberAt(*v, key, min, max, whole, out)) out = fallback;
    return out;
}

bool PrefabValues::VectorValue(std::string_view key, bool required, float* out, int count) {
    const Json* v = Find(key, required);
    return v && VectorAt(*v, key, out, count);
}

int PrefabValues::Int(std::string_view key, int min, int max) {
    // The bounds are ints, so a value that passes the check fits the cast; min doubles as the
    // fallback.
    return int(Number(key, true, min, min, max, true));
}
int PrefabValues::Int(std::string_view key, int fallback, int min, int max) {
    return int(Number(key, false, fallback, min, max, true));
}
float PrefabValues::Float(std::string_view key, float min, float max) {
    return float(Number(key, true, min, min, max, false));
}
float PrefabValues::Float(std::string_view key, float fallback, float min, float max) {
    return float(Number(key, false, fallback, min, max, false));
}

bool PrefabValues::Bool(std::string_view key) {
    // Absence is handled here because the overload with a fallback treats it as normal; a present
    // value of the wrong type is reported there and gives false.
    if (!Has(key)) {
        Find(key, true);
        return false;
    }
    return Bool(key, false);
}

bool PrefabValues::Bool(std::string_view key, bool fallback) {
    const Json* v = Find(key, false);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        Error(key, "expected true or false");
        return fallback;
    }
    return v->get<bool>();
}

std::string PrefabValues::Text(std::string_view key) {
    const Json* v = Find(key, true);
    if (!v) return {};
    std::string out = Text(key, "");
    // A wrong type also leaves out empty, but the other overload has reported it, so only a real
    // "" gets this message.
    if (out.empty() && v->is_string()) Error(key, "must not be empty");
    return out;
}

std::string PrefabValues::Text(std::string_view key, std::string_view fallback) {
    const Json* v = Find(key, false);
    if (!v) return std::string(fallback);
    if (!v->is_string()) {
        Error(key, "expected a text");
        return std::string(fallback);
    }
    return v->get<std::string>();
}

glm::vec2 PrefabValues::Vec2(std::string_view key) {
    glm::vec2 out(0.0f);
    VectorValue(key, true, &out.x, 2);
    return out;
}
glm::vec2 PrefabValues::Vec2(std::string_view key, glm::vec2 fallback) {
    VectorValue(key, false, &fallback.x, 2);
    return fallback;
}
glm::vec3 PrefabValues::Vec3(std::string_view key) {
    glm::vec3 out(0.0f);
    VectorValue(key, true, &out.x, 3);
    return out;
}
glm::vec3 PrefabValues::Vec3(std::string_view key, glm::vec3 fallback) {
    VectorValue(key, false, &fallback.x, 3);
    return fallback;
}

int PrefabValues::Choice(std::string_view key, const std::vector<std::string_view>& names) {
    const Json* v = Find(key, true);
    // A failed choice also gives 0, so the first name acts as the fallback and only the error list
    // tells the two apart.
    if (!v) return 0;
    if (v->is_string()) {
        const std::string text = v->get<std::string>();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return int(i);
    }
    std::string list;
    for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    Error(key, fmt::format("expected one of {}", list));
    return 0;
}

std::vector<PrefabValues> PrefabValues::Objects(std::string_view key, size_t minCount) {
    std::vector<PrefabValues> out;
    const Json* v = Find(key, true);
    if (!v) return out;
    if (!v->is_array()) {
        Error(key, "expected a list");
        return out;
    }
    // A short list is reported but its entries are still read, so their faults show up in the same
    // load.
    if (v->size() < minCount) {
        Error(key, fmt::format("needs at least {} entries, has {}", minCount, v->size()));
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const std::string at = fmt::format("{}[{}]", key, i);
        if (!(*v)[i].is_object()) {
            Error(at, "expected an object");
            // Skipped entries make the result shorter than the list, so an index in it may differ
            // from the file's; the field path keeps the file's index.
            continue;
        }
        // The new reader has its own record of read keys and no ignored ones, so typos inside an
        // entry surface only when ReportUnknown is called on that reader.
        out.emplace_back((*v)[i], file_, field_.empty() ? at : field_ + "." + at, objectPath_, *errors_);
    }
    return out;
}

std::vector<PrefabValues> PrefabValues::OptionalObjects(std::string_view key) {
    if (!Has(key)) {
        read_.emplace(key);
        return {};
    }
    return Objects(key, 0);
}

std::vector<std::string> PrefabValues::Texts(std::string_view key, size_t minCount, bool allowNull) {
    std::vector<std::string> out;
    const Json* v = Find(key, true);
    if (!v) return out;
    if (!v->is_array()) {
        Error(key, "expected a list of texts");
        return out;
    }
    if (v->size() < minCount) Error(key, fmt::format("needs at least {} entries, has {}", minCount, v->size()));
    for (size_t i = 0; i < v->size(); ++i) {
        const Json& e = (*v)[i];
        if (e.is_string()) {
            out.push_back(e.get<std::string>());
        } else if (allowNull && e.is_null()) {
            out.emplace_back();
        } else {
            Error(fmt::format("{}[{}]", key, i), allowNull ? "expected a text or null" : "expected a text");
            // The empty text holds the place, so result index i stays list entry i.
            out.emplace_back();
        }
    }
    return out;
}

void PrefabValues::ReportUnknown() {
    if (!object_->is_object()) return;
    for (auto it = object_->begin(); it != object_->end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '_') continue;  // comments
        if (ignored_.count(key) || read_.count(key)) continue;
        Error(key, "unknown field");
    }
}

std::string PrefabValues::Dump() const {
    // Keys come out sorted by name, as this JSON type stores them, not in file order; keys
    // starting with '_' are left out too.
    Json out = Json::object();
    if (object_->is_object())
        for (auto it = object_->begin(); it != object_->end(); ++it)
            if (!ignored_.count(it.key()) && !(it.key().size() && it.key()[0] == '_')) out[it.key()] = it.value();
    return out.dump();
}
