#pragma once

// Reading Google's JSON answers into records, member by member: a member of the wrong type, or a required
// member missing, fails with JSONReadError naming it; a member whose value is null counts as absent.

#include "TolmoGoogle/JSONValue.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::GoogleJSON {

const nlohmann::json& object(const nlohmann::json& value, std::string_view what);
nlohmann::json parseObject(std::string_view body, std::string_view what);

std::string requiredString(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);
std::optional<bool> optionalBool(const nlohmann::json& object, const char* key);

// The records of an optional array member, each read by `read`; empty when absent.
template <class Read>
auto optionalArray(const nlohmann::json& object, const char* key, Read read)
    -> std::vector<decltype(read(std::declval<const nlohmann::json&>()))> {
    std::vector<decltype(read(std::declval<const nlohmann::json&>()))> items;
    auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return items;
    if (!member->is_array())
        throw JSONReadError(std::string("\"") + key + "\" is not an array");
    items.reserve(member->size());
    for (const auto& element : *member)
        items.push_back(read(element));
    return items;
}

// The "message" of an error answer's "error" object, or empty.
std::string errorMessage(std::string_view body);

} // namespace tolmo::GoogleJSON
