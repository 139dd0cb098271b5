/*
 * Makes, saves and restores the request behind one composer window. New requests draw a random id,
 * while restored ones come from decoded(), which checks the JSON field by field and throws at the
 * first bad one. Both paths end in the private constructor, which checks nothing itself. Equality
 * and the hash cover the same three fields, so a request that went through encoded() and decoded()
 * still finds its window.
 */
#include "TolmoCompose/ComposeRequest.h"

#include "TolmoCompose/ComposeRequestError.h"
#include "TolmoShared/HashFields.h"
#include "TolmoStore/RandomUUID.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace tolmo {

ComposeRequest::ComposeRequest(ReplyDraft::Kind kind, std::optional<std::int64_t> messageID)
    : ComposeRequest(randomUUID(), kind, messageID) {}

ComposeRequest::ComposeRequest(std::string id, ReplyDraft::Kind kind, std::optional<std::int64_t> messageID)
    : id(std::move(id)), kind(kind), messageID(messageID) {}

// The groups 8-4-4-4-12 and four dashes make 36 characters, which puts the dashes at 8, 13, 18 and
// 23. Either letter case passes, as do any version digits.
bool ComposeRequest::isUUID(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string ComposeRequest::encoded() const {
    auto object = nlohmann::ordered_json::object();
    object["id"] = id;
    object["kind"] = ReplyDraft::rawValue(kind);
    if (messageID)
        object["messageID"] = *messageID;
    return object.dump();
}

ComposeRequest ComposeRequest::decoded(std::string_view json) {
    // With exceptions turned off, bad JSON comes back as a discarded value, so callers see
    // ComposeRequestError and not the parser's own exception.
    auto object = nlohmann::json::parse(json, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        throw ComposeRequestError("The saved composer window is not a request.");
    auto id = object.find("id");
    if (id == object.end() || !id->is_string() || !isUUID(id->get_ref<const std::string&>()))
        throw ComposeRequestError("The saved composer window has no valid id.");
    auto kindText = object.find("kind");
    std::optional<ReplyDraft::Kind> kind;
    if (kindText != object.end() && kindText->is_string())
        kind = ReplyDraft::kindNamed(kindText->get_ref<const std::string&>());
    if (!kind)
        throw ComposeRequestError("The saved composer window names no kind of message.");
    std::optional<std::int64_t> messageID;
    auto message = object.find("messageID");
    if (message != object.end() && !message->is_null()) {
        // The parser keeps non-negative integers as unsigned, so 9223372036854775808 would pass as
        // an integer and turn negative in the conversion; the second test stops it.
        if (!message->is_number_integer() ||
            (message->is_number_unsigned() && message->get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            throw ComposeRequestError("The saved composer window names no stored message.");
        messageID = message->get<std::int64_t>();
    }
    // Upper case is the written form; a value saved in lower case is the same identity.
    auto text = id->get<std::string>();
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ComposeRequest(std::move(text), *kind, messageID);
}

} // namespace tolmo

std::size_t
std::hash<tolmo::ComposeRequest>::operator()(const tolmo::ComposeRequest& request) const noexcept {
    return tolmo::hashFields(request.id, request.kind, request.messageID);
}
