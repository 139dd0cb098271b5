/*
 * Answers questions about UTF-8 text by scalar, by user-perceived character and by normal form, on
 * top of ICU. Scalar questions share one decoding loop that also validates the text. Character
 * questions take a shortcut for ASCII and otherwise borrow the thread's break iterator, which is
 * pointed at the caller's bytes and must be turned away from them again before the call returns.
 */
#include "TolmoCommon/Keyboard/UnicodeCharacters.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace tolmo::UnicodeCharacters {
namespace {

// Calls `visit` with each scalar; false when the text is not valid UTF-8 or `visit` says stop.
template <typename Visit> bool eachScalar(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it reads, so the loop has no step of its own, and it
        // makes c negative for an ill-formed one.
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !visit(c))
            return false;
    }
    return true;
}

// Made once per thread: a character break iterator is costly to create and not safe to share.
icu::BreakIterator* characterBreaks() {
    // A failed creation is kept as null for the rest of the thread, so callers check the pointer
    // each time.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

} // namespace

std::optional<char32_t> onlyScalar(std::string_view text) {
    std::optional<char32_t> only;
    int count = 0;
    // Stopping at the second scalar makes eachScalar return false, so "ab" ends with a count of 2
    // and no result; the count check after it is what catches empty text.
    bool valid = eachScalar(text, [&](UChar32 c) {
        only = static_cast<char32_t>(c);
        return ++count == 1;
    });
    if (!valid || count != 1)
        return std::nullopt;
    return only;
}

bool isOneCharacter(std::string_view text) {
    if (text.empty() || !eachScalar(text, [](UChar32) { return true; }))
        return false;
    if (text.size() == 1)
        return true;
    icu::BreakIterator* breaks = characterBreaks();
    // Without an iterator only a single scalar is sure to be one character, so a letter followed
    // by a combining accent is refused.
    if (!breaks)
        return onlyScalar(text).has_value();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return false;
    breaks->setText(utext, status);
    // Offsets are bytes here because the UText wraps UTF-8. The first boundary after 0 equals the
    // size only when nothing inside the text splits it.
    bool one = U_SUCCESS(status) && breaks->following(0) == static_cast<std::int32_t>(text.size());
    // The iterator keeps no reference to a text it no longer walks.
    static const icu::UnicodeString nothing;
    breaks->setText(nothing);
    utext_close(utext);
    return one;
}

bool isCharacterBoundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset >= text.size())
        return true;
    // Only the bytes touching the offset are needed for the ASCII shortcut; "e" before a combining
    // accent has a non-ASCII byte after it and goes on to the iterator.
    auto before = static_cast<unsigned char>(text[offset - 1]);
    auto after = static_cast<unsigned char>(text[offset]);
    // An ASCII character joins an ASCII one before it only as the LF of a CR LF.
    if (before < 0x80 && after < 0x80)
        return !(before == '\r' && after == '\n');
    icu::BreakIterator* breaks = characterBreaks();
    if (!breaks)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return false;
    breaks->setText(utext, status);
    bool boundary = U_SUCCESS(status) && breaks->isBoundary(static_cast<std::int32_t>(offset));
    // Static because the iterator outlives this call and goes on referring to the text it was last
    // given.
    static const icu::UnicodeString nothing;
    breaks->setText(nothing);
    utext_close(utext);
    return boundary;
}

std::string composed(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text); // ASCII is composed already
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // For example "e" followed by U+0301, three bytes, becomes the single scalar U+00E9, two
    // bytes.
    auto normal = nfc->normalize(unicode, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    return normal.toUTF8String(out);
}

bool isVisible(std::string_view text) {
    // The empty check stands apart because eachScalar is true for a text without scalars. Format
    // characters pass, so a joiner inside an emoji sequence does not make it invisible.
    return !text.empty() && eachScalar(text, [](UChar32 c) {
        auto category = u_charType(c);
        return !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) && category != U_CONTROL_CHAR &&
               category != U_PRIVATE_USE_CHAR && category != U_UNASSIGNED;
    });
}

std::string utf8(char32_t scalar) {
    std::string out;
    return icu::UnicodeString(static_cast<UChar32>(scalar)).toUTF8String(out);
}

} // namespace tolmo::UnicodeCharacters
