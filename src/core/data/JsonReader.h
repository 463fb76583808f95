// Validating reads over one parsed JSON data file, used only by the catalogue
// loader. Every read names the field path it checks, so the first problem
// becomes one message of the form "<file>: <path>: <problem>", and every
// object is checked for fields nobody reads (typos). Internal to core/data:
// it includes nlohmann/json.hpp and must not be included from public headers.
#pragma once
#include <cfloat>
#include <climits>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace catalogue_json {

using Json = nlohmann::json;

class Reader {
public:
    Reader(std::string file, std::string& error) : file_(std::move(file)), error_(error) {}

    const std::string& File() const { return file_; }

    // Records the problem (the first one only) and returns false.
    bool Fail(const std::string& path, const std::string& what);

    static std::string Key(const std::string& path, std::string_view key);
    static std::string Index(const std::string& path, size_t i);

    // v must be an object whose fields are all in `known`.
    bool Object(const Json& v, const std::string& path, std::initializer_list<std::string_view> known);
    // v must be an object; its fields are not restricted.
    bool AnyObject(const Json& v, const std::string& path);

    // The member `key` of an object; null after reporting "missing".
    const Json* Member(const Json& obj, const std::string& path, std::string_view key);

    // Values at a path.
    bool IntValue(const Json& v, const std::string& path, int& out, long long min, long long max = INT_MAX);
    bool RealValue(const Json& v, const std::string& path, float& out, double min, double max = FLT_MAX);
    bool TextValue(const Json& v, const std::string& path, std::string& out, bool allowEmpty);
    bool BoolValue(const Json& v, const std::string& path, bool& out);
    // v must be an array with a size in [minSize, maxSize].
    bool ArrayValue(const Json& v, const std::string& path, size_t minSize, size_t maxSize = SIZE_MAX);

    // Members of an object (missing ones are reported).
    bool Int(const Json& obj, const std::string& path, std::string_view key, int& out, long long min,
             long long max = INT_MAX);
    bool Real(const Json& obj, const std::string& path, std::string_view key, float& out, double min,
              double max = FLT_MAX);
    bool Text(const Json& obj, const std::string& path, std::string_view key, std::string& out,
              bool allowEmpty);
    bool Bool(const Json& obj, const std::string& path, std::string_view key, bool& out);
    const Json* Array(const Json& obj, const std::string& path, std::string_view key, size_t minSize,
                      size_t maxSize = SIZE_MAX);

private:
    std::string file_;
    std::string& error_;
};

}  // namespace catalogue_json
