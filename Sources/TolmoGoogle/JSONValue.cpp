/*
 * Converts between JSON text, the nlohmann document and a typed tree that owns its values. Reading
 * goes through parseDocument, which bounds the nesting before the library parses the text, and
 * then from, which copies the document into the tree; toJSON and dump go the other way. Comparison
 * walks two trees together and treats strings as text, not as bytes. These walks are recursive and
 * do not count depth themselves, so they rely on the limit that parseDocument enforces.
 */
#include "TolmoGoogle/JSONValue.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace tolmo {

JSONReadError::JSONReadError(std::string detail)
    : Error("Google's answer could not be read."), detail_(std::move(detail)) {}

// Each factory starts from a null value and replaces the variant's payload, which also sets the
// kind, because kind() is the index of the payload held.
JSONValue JSONValue::boolean(bool value) {
    JSONValue v;
    v.value_ = value;
    return v;
}
JSONValue JSONValue::integer(std::int64_t value) {
    JSONValue v;
    v.value_ = value;
    return v;
}
JSONValue JSONValue::number(double value) {
    JSONValue v;
    v.value_ = value;
    return v;
}
JSONValue JSONValue::string(std::string value) {
    JSONValue v;
    v.value_ = std::move(value);
    return v;
}
JSONValue JSONValue::array(Array value) {
    JSONValue v;
    v.value_ = std::move(value);
    return v;
}
JSONValue JSONValue::object(Object value) {
    JSONValue v;
    v.value_ = std::move(value);
    return v;
}

JSONValue JSONValue::from(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return JSONValue();
    case nlohmann::json::value_t::boolean:
        return boolean(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return integer(json.get<std::int64_t>());
    // The library reads a literal without a minus sign as unsigned, so everyday counts arrive
    // here. 9223372036854775807 still fits and stays an integer; 9223372036854775808 becomes a
    // double, which can round.
    case nlohmann::json::value_t::number_unsigned: {
        auto value = json.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return integer(static_cast<std::int64_t>(value));
        return number(static_cast<double>(value));
    }
    case nlohmann::json::value_t::number_float:
        return number(json.get<double>());
    case nlohmann::json::value_t::string:
        return string(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        Array elements;
        elements.reserve(json.size());
        for (const auto& element : json)
            elements.push_back(from(element));
        return array(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
        Object members;
        for (const auto& [key, value] : json.items())
            members.emplace(key, from(value));
        return object(std::move(members));
    }
    // The library's binary and discarded values land here; neither has a JSON form.
    default:
        throw JSONReadError("a value that is not JSON");
    }
}

// Scans the brackets once without recursion, so deep text is refused before a nested tree is
// built. 256 open brackets pass and the 257th throws.
nlohmann::json JSONValue::parseDocument(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The escaped character is skipped, so the quote in \" does not end the string and
            // brackets after it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNesting)
                throw JSONReadError("nested too deeply");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    // With exceptions off, malformed text yields a discarded value, which the caller must test for
    // before using the document.
    return nlohmann::json::parse(text, nullptr, false);
}

JSONValue JSONValue::parse(std::string_view text) {
    auto json = parseDocument(text);
    if (json.is_discarded())
        throw JSONReadError("not JSON");
    return from(json);
}

nlohmann::json JSONValue::toJSON() const {
    // The case chosen by kind() guarantees that the matching accessor returns a pointer, so each
    // one is dereferenced without a test.
    switch (kind()) {
    case Kind::boolean:
        return *asBoolean();
    case Kind::integer:
        return *asInteger();
    case Kind::number:
        return *asNumber();
    case Kind::string:
        return *asString();
    case Kind::array: {
        // Created as an array because a default json value is null, and an empty list would then
        // be written as null instead of [].
        auto out = nlohmann::json::array();
        for (const auto& element : *asArray())
            out.push_back(element.toJSON());
        return out;
    }
    case Kind::object: {
        auto out = nlohmann::json::object();
        for (const auto& [key, value] : *asObject())
            out[key] = value.toJSON();
        return out;
    }
    case Kind::null:
        return nullptr;
    }
    return nullptr;
}

std::string JSONValue::dump() const {
    // Text that is not UTF-8 is written with replacement characters instead of failing.
    return toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

bool sameText(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    // Bytes differ, so both texts are composed before comparing: "é" as C3 A9 equals "e" followed
    // by the combining accent CC 81. If ICU fails, the texts count as different.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return false;
    icu::UnicodeString left = nfc->normalize(icu::UnicodeString::fromUTF8(a), status);
    icu::UnicodeString right = nfc->normalize(icu::UnicodeString::fromUTF8(b), status);
    return U_SUCCESS(status) && left == right;
}

} // namespace

bool operator==(const JSONValue& a, const JSONValue& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::boolean:
        return *a.asBoolean() == *b.asBoolean();
    case JSONValue::Kind::integer:
        return *a.asInteger() == *b.asInteger();
    case JSONValue::Kind::number:
        return *a.asNumber() == *b.asNumber();
    case JSONValue::Kind::string:
        return sameText(*a.asString(), *b.asString());
    case JSONValue::Kind::array:
        return *a.asArray() == *b.asArray();
    // With equal sizes, finding each left key on the right proves the key sets equal, so the right
    // side needs no second pass. Keys are matched by their bytes; only string values are composed
    // first.
    case JSONValue::Kind::object: {
        const auto& left = *a.asObject();
        const auto& right = *b.asObject();
        if (left.size() != right.size())
            return false;
        for (const auto& [key, value] : left) {
            auto other = right.find(key);
            if (other == right.end() || !(value == other->second))
                return false;
        }
        return true;
    }
    case JSONValue::Kind::null:
        return true;
    }
    return false;
}

} // namespace tolmo
