// The naming rules of the mail tree: what becomes a directory name, and which entries are message files.
#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/Hex.h"
#include "TolmoStore/MailTree.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <openssl/evp.h>
#include <set>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace tolmo {
namespace {

constexpr std::size_t longestDirectoryName = 200; // bytes, well inside the 255 a file system allows

// "/" and ":" separate paths here and elsewhere; control characters (NUL above all) have no place in a name.
// Bytes that are not UTF-8 are unsafe the same way.
std::string withUnsafeCharactersReplaced(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int64_t>(name.size());
    for (std::int64_t i = 0; i < length;) {
        const std::int64_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || c == '/' || c == ':' || u_charType(c) == U_CONTROL_CHAR)
            text += '_';
        else
            text.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return text;
}

// The longest prefix of whole characters (grapheme clusters) that fits in `limit` bytes.
std::size_t wholeCharactersWithin(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        utext_close(utext);
        // Without break data, cut before a UTF-8 continuation byte at least.
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        return cut;
    }
    characters->setText(utext, status);
    const std::int32_t cut = characters->preceding(static_cast<std::int32_t>(limit + 1));
    utext_close(utext);
    return cut < 0 ? 0 : static_cast<std::size_t>(cut);
}

// Names that a case-insensitive or normalising file system would take for one.
std::string collisionForm(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
    if (U_SUCCESS(status))
        text = nfc->normalize(text, status);
    text.toLower(icu::Locale::getRoot());
    std::string form;
    return text.toUTF8String(form);
}

std::string digestInHex(std::string_view text, std::size_t hexDigits) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length && hex.size() < hexDigits; ++i)
        Hex::appendByte(hex, digest[i], Hex::Letters::lower);
    return hex;
}

// Only the form the tree writes ("7", "-3"): "07" or "-0" would list a copy under a UID whose file name
// differs.
std::optional<std::int64_t> decimal(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (std::to_string(value) != text)
        return std::nullopt;
    return value;
}

} // namespace

std::string MailTree::directoryName(std::string_view name) {
    std::string text = withUnsafeCharactersReplaced(name);
    if (!text.empty() && text.front() == '.')
        text.front() = '_';
    const auto withoutMessageEnding = [&] {
        if (!ASCIICase::endsWith(text, ".eml"))
            return;
        text.resize(text.size() - 4);
        text += '_';
    };
    withoutMessageEnding();
    text.resize(wholeCharactersWithin(text, longestDirectoryName));
    // Shortening can itself leave a name ending in ".eml".
    withoutMessageEnding();
    return text.empty() ? "_" : text;
}

std::string MailTree::uniqueName(std::string_view name, const std::vector<std::string>& names) {
    std::set<std::string> taken;
    for (const std::string& other : names)
        taken.insert(collisionForm(other));
    std::string candidate(name);
    for (int number = 2; taken.contains(collisionForm(candidate)); ++number)
        candidate = std::string(name) + " " + std::to_string(number);
    return candidate;
}

std::string MailTree::accountDirectoryName(std::string_view address) {
    std::string name = directoryName(address);
    if (name == address)
        return name;
    return name + " " + digestInHex(address, 16);
}

std::optional<std::pair<std::int64_t, ByteState>> MailTree::uidAndState(std::string_view name) {
    for (const auto& [ending, state] :
         {std::pair<std::string_view, ByteState>{".partial.eml", ByteState::headers},
          std::pair<std::string_view, ByteState>{".eml", ByteState::full}}) {
        if (!name.ends_with(ending))
            continue;
        if (auto uid = decimal(name.substr(0, name.size() - ending.size())))
            return std::pair{*uid, state};
    }
    return std::nullopt;
}

} // namespace tolmo
