/*
 * Reads typed members out of parsed JSON and reports a mismatch as JSONReadError. The optional
 * readers share one lookup that treats a missing member and a null one alike, and the required
 * reader builds on the optional one. errorMessage stands apart: it answers a malformed body with
 * an empty string.
 */
#include "TolmoGoogle/GoogleJSON.h"

namespace tolmo::GoogleJSON {

namespace {

// The pointer refers into the given object, so it is valid only while that object lives unchanged.
const nlohmann::json* present(const nlohmann::json& object, const char* key) {
    auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return nullptr;
    return &*member;
}

} // namespace

// Returns the reference it was given; the caller must keep the value alive.
const nlohmann::json& object(const nlohmann::json& value, std::string_view what) {
    if (!value.is_object())
        throw JSONReadError(std::string(what) + " is not an object");
    return value;
}

nlohmann::json parseObject(std::string_view body, std::string_view what) {
    auto json = JSONValue::parseDocument(body);
    if (json.is_discarded())
        throw JSONReadError(std::string(what) + " is not JSON");
    object(json, what);
    return json;
}

// A number under the key fails as "not a string", null as "missing"; an empty string is accepted.
std::string requiredString(const nlohmann::json& object, const char* key) {
    auto value = optionalString(object, key);
    if (!value)
        throw JSONReadError(std::string("\"") + key + "\" is missing");
    return *value;
}

std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
    const nlohmann::json* member = present(object, key);
    if (!member)
        return std::nullopt;
    if (!member->is_string())
        throw JSONReadError(std::string("\"") + key + "\" is not a string");
    return member->get<std::string>();
}

std::optional<bool> optionalBool(const nlohmann::json& object, const char* key) {
    const nlohmann::json* member = present(object, key);
    if (!member)
        return std::nullopt;
    if (!member->is_boolean())
        throw JSONReadError(std::string("\"") + key + "\" is not a boolean");
    return member->get<bool>();
}

// {"error": {"message": "Not Found"}} gives "Not Found"; {"error": "invalid_grant"} gives an empty
// string, because "error" is not an object there.
std::string errorMessage(std::string_view body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return {};
    auto error = json.find("error");
    if (error == json.end() || !error->is_object())
        return {};
    auto message = error->find("message");
    if (message == error->end() || !message->is_string())
        return {};
    return message->get<std::string>();
}

} // namespace tolmo::GoogleJSON
