#pragma once

#include "TolmoShared/Error.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolmo {

// A Google answer that does not read as the record expected: not JSON, a member of the wrong type, or a
// required member missing. `detail` names the member for the log; the answer's values never appear in it.
class JSONReadError final : public Error {
public:
    explicit JSONReadError(std::string detail);
    const std::string& detail() const { return detail_; }
    std::string typeName() const override { return "DecodingError"; }

private:
    std::string detail_;
};

// Any one JSON value as a typed tree, so an object the system does not model can be read, changed in one
// member and written back with every other member as it came.
class JSONValue {
public:
    enum class Kind { boolean, integer, number, string, array, object, null };
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;

    JSONValue() = default; // null
    static JSONValue boolean(bool value);
    static JSONValue integer(std::int64_t value);
    static JSONValue number(double value);
    static JSONValue string(std::string value);
    static JSONValue array(Array value);
    static JSONValue object(Object value);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // The payload of each case; nothing when the value is another case.
    const bool* asBoolean() const { return std::get_if<bool>(&value_); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&value_); }
    const double* asNumber() const { return std::get_if<double>(&value_); }
    const std::string* asString() const { return std::get_if<std::string>(&value_); }
    const Array* asArray() const { return std::get_if<Array>(&value_); }
    const Object* asObject() const { return std::get_if<Object>(&value_); }

    // Non-negative integers up to the signed 64-bit range and negative ones read as integers, anything
    // larger or with a fraction or exponent as numbers; a string is never converted.
    static JSONValue from(const nlohmann::json& json);
    static JSONValue parse(std::string_view text); // throws JSONReadError

    // Values are read, written and compared by recursion over their nesting, so text nested deeper than
    // this is refused before it is parsed. Google's answers nest a handful of levels.
    static constexpr std::size_t maxNesting = 256;
    // The document of `text`, discarded when it is not JSON; throws JSONReadError when it nests too deeply.
    static nlohmann::json parseDocument(std::string_view text);
    nlohmann::json toJSON() const;
    std::string dump() const;

    // Same case and equal payloads: integer 1 is not number 1.0; texts compare after canonical
    // composition; objects compare by their key sets, whatever the members' order.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    // In the order of Kind.
    std::variant<bool, std::int64_t, double, std::string, Array, Object, std::monostate> value_{
        std::monostate{}};
};

} // namespace tolmo
