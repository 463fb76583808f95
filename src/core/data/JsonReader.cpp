// Validating reads over one parsed JSON data file (see JsonReader.h).
#include "core/data/JsonReader.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/base/TextFile.h"

namespace catalogue_json {
namespace {

// Only numbers are quoted by value. The other kinds are named by type, which keeps a long string
// or a nested object out of the one-line message.
std::string Found(const Json& v) {
    if (v.is_number()) return v.dump();
    if (v.is_string()) return "a string";
    if (v.is_boolean()) return "a boolean";
    if (v.is_null()) return "null";
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    return v.type_name();
}

// With hasMax false the upper bound is left out: Range("1", "400", true) gives "1 to 400", while
// false gives "at least 1".
std::string Range(const std::string& min, const std::string& max, bool hasMax) {
    if (!hasMax) return fmt::format("at least {}", min);
    return fmt::format("{} to {}", min, max);
}

}  // namespace

// error_ refers to the caller's string, so text already in it when reading starts also blocks
// later problems. The constant false lets a check end with "return Fail(...)".
bool Reader::Fail(const std::string& path, const std::string& what) {
    // A path can hold a key of the file (an unknown field): keep it short and printable.
    if (error_.empty())
        error_ = path.empty() ? fmt::format("{}: {}", file_, what)
                              : fmt::format("{}: {}: {}", file_, tb::Excerpt(path, 120), what);
    return false;
}

// An empty path stands for the root of the file and gets no leading dot: key "b" gives "b" at the
// root and "a[2].b" under "a[2]".
std::string Reader::Key(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string Reader::Index(const std::string& path, size_t i) {
    return fmt::format("{}[{}]", path, i);
}

bool Reader::AnyObject(const Json& v, const std::string& path) {
    if (!v.is_object()) return Fail(path, fmt::format("expected an object, found {}", Found(v)));
    return true;
}

// `known` has to name optional fields too, since a field outside it ends the check. Absent fields
// pass here and are reported only when Member looks for them.
bool Reader::Object(const Json& v, const std::string& path, std::initializer_list<std::string_view> known) {
    if (!AnyObject(v, path)) return false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) return Fail(Key(path, it.key()), "unknown field");
    }
    return true;
}

// The pointer leads into obj itself, so it is good only while the parsed document stays alive and
// unchanged. On a value that is not an object, find gives end() and the report reads "missing", so
// check the type first.
const Json* Reader::Member(const Json& obj, const std::string& path, std::string_view key) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        Fail(Key(path, key), "missing");
        return nullptr;
    }
    return &*it;
}

bool Reader::IntValue(const Json& v, const std::string& path, int& out, long long min, long long max) {
    long long value = 0;
    // A number written with a fraction or exponent, such as 3.0, is stored as floating point and
    // refused here, even when its value is whole.
    if (v.is_number_integer()) {
        // Unsigned values above LLONG_MAX would turn negative when read as long long. Clamping
        // them keeps them large, so they fail against an int-sized maximum.
        if (v.is_number_unsigned() &&
            v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) {
            value = LLONG_MAX;
        } else {
            value = v.get<long long>();
        }
    } else {
        return Fail(path, fmt::format("expected a whole number, found {}", Found(v)));
    }
    if (value < min || value > max) {
        // A maximum of INT_MAX, the default, counts as no limit and is worded "at least".
        return Fail(path, fmt::format("{} is out of range ({})", value,
                                      Range(std::to_string(min), std::to_string(max), max != INT_MAX)));
    }
    // The cast keeps the value only when the caller's min and max lie within int, although both
    // are passed as long long.
    out = static_cast<int>(value);
    return true;
}

bool Reader::RealValue(const Json& v, const std::string& path, float& out, double min, double max) {
    if (!v.is_number()) return Fail(path, fmt::format("expected a number, found {}", Found(v)));
    const double value = v.get<double>();
    // NaN compares false with both bounds and would slip through without isfinite. The test runs
    // in double, so the default maximum FLT_MAX stops values too large for float before the cast.
    if (!std::isfinite(value) || value < min || value > max) {
        return Fail(path, fmt::format("{} is out of range ({})", v.dump(),
                                      Range(fmt::format("{}", min), fmt::format("{}", max), max != FLT_MAX)));
    }
    out = static_cast<float>(value);
    return true;
}

// As in the other value reads, out is written only on success, so a default in the record survives
// a failed read.
bool Reader::TextValue(const Json& v, const std::string& path, std::string& out, bool allowEmpty) {
    if (!v.is_string()) return Fail(path, fmt::format("expected a string, found {}", Found(v)));
    const auto& s = v.get_ref<const std::string&>();
    if (!allowEmpty && s.empty()) return Fail(path, "must not be empty");
    out = s;
    return true;
}

bool Reader::BoolValue(const Json& v, const std::string& path, bool& out) {
    if (!v.is_boolean()) return Fail(path, fmt::format("expected true or false, found {}", Found(v)));
    out = v.get<bool>();
    return true;
}

bool Reader::ArrayValue(const Json& v, const std::string& path, size_t minSize, size_t maxSize) {
    if (!v.is_array()) return Fail(path, fmt::format("expected an array, found {}", Found(v)));
    // Both bounds are inclusive. Only the size is checked here; the caller still has to check each
    // element, with Index giving its path.
    if (v.size() < minSize || v.size() > maxSize) {
        if (minSize == maxSize) {
            return Fail(path, fmt::format("has {} entries, needs exactly {}", v.size(), minSize));
        }
        if (maxSize == SIZE_MAX) {
            return Fail(path, fmt::format("has {} entries, needs at least {}", v.size(), minSize));
        }
        return Fail(path, fmt::format("has {} entries, needs {} to {}", v.size(), minSize, maxSize));
    }
    return true;
}

// Member has already reported a missing field when v is null, and && then skips the value check,
// so nothing is dereferenced.
bool Reader::Int(const Json& obj, const std::string& path, std::string_view key, int& out, long long min,
                 long long max) {
    const Json* v = Member(obj, path, key);
    return v && IntValue(*v, Key(path, key), out, min, max);
}

bool Reader::Real(const Json& obj, const std::string& path, std::string_view key, float& out, double min,
                  double max) {
    const Json* v = Member(obj, path, key);
    return v && RealValue(*v, Key(path, key), out, min, max);
}

bool Reader::Text(const Json& obj, const std::string& path, std::string_view key, std::string& out,
                  bool allowEmpty) {
    const Json* v = Member(obj, path, key);
    return v && TextValue(*v, Key(path, key), out, allowEmpty);
}

bool Reader::Bool(const Json& obj, const std::string& path, std::string_view key, bool& out) {
    const Json* v = Member(obj, path, key);
    return v && BoolValue(*v, Key(path, key), out);
}

// Null means that the field was missing, not an array or of the wrong size, and that Fail was
// already called.
const Json* Reader::Array(const Json& obj, const std::string& path, std::string_view key, size_t minSize,
                          size_t maxSize) {
    const Json* v = Member(obj, path, key);
    if (!v || !ArrayValue(*v, Key(path, key), minSize, maxSize)) return nullptr;
    return v;
}

}  // namespace catalogue_json
