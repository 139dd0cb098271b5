/*
 * Builds both renderings of a log text side by side: a literal goes into each unchanged, while a
 * LogValue goes whole into the full text and by its privacy into the redacted one. The list
 * constructor and failure() both add pieces through append, so redaction is decided there.
 */
#include "TolmoCommon/LogMessage.h"

#include "TolmoShared/Error.h"
#include "TolmoShared/Hex.h"

#include <array>
#include <openssl/evp.h>

namespace tolmo {
namespace {

// The first 4 bytes of the SHA-256 of `text` as 8 lowercase hex digits.
std::string hashPrefix(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::string prefix;
    // Two digits a byte, so four bytes give the eight digits.
    for (std::size_t i = 0; i < 4; ++i)
        Hex::appendByte(prefix, digest[i], Hex::Letters::lower);
    return prefix;
}

} // namespace

LogMessage::LogMessage(std::initializer_list<Piece> pieces) {
    for (const Piece& piece : pieces) append(piece);
}

void LogMessage::append(const Piece& piece) {
    if (auto* literal = std::get_if<std::string_view>(&piece.content_)) {
        full_ += *literal;
        redacted_ += *literal;
        return;
    }
    const LogValue& value = std::get<LogValue>(piece.content_);
    full_ += value.description();
    switch (value.privacy()) {
    case LogPrivacy::visible: redacted_ += value.description(); break;
    case LogPrivacy::hidden: redacted_ += "<private>"; break;
    case LogPrivacy::hashed: redacted_ += "<private:" + hashPrefix(value.description()) + ">"; break;
    }
}

// `phrase` is a copy that gets extended, so its own redactions stay. A hidden description leaves
// "marker not written: ", the type name and "<private>" in the redacted text.
LogMessage LogMessage::failure(LogMessage phrase, const std::exception& error) {
    phrase.append(logPublic(errorTypeName(error)));
    phrase.append(" ");
    phrase.append(logPrivate(error.what()));
    return phrase;
}

} // namespace tolmo
