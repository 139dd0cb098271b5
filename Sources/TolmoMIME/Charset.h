#pragma once

#include "TolmoMIME/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolmo::Charset {

// The converter a charset name selects: "utf-8" for UTF-8 and US-ASCII (ASCII text is UTF-8, and mail
// labelled ASCII often is not), "windows-1252" for it and for Latin-1, otherwise the converter's canonical
// name; none for an unknown name.
std::optional<std::string> encoding(std::string_view name);

// Whether the charset switches state by escapes or shifts (ISO-2022, UTF-7, HZ): bytes of two texts in it
// can't be joined and read as one.
bool isStateful(std::string_view name);

// The bytes as text in the named charset when they are valid there; else, for 7-bit bytes in another
// charset than UTF-8, in that one with each run of invalid bytes made U+FFFD; else as UTF-8 when valid;
// else, when the text is mostly valid in the named charset or else in UTF-8 (or, labelled UTF-8, has one bad
// run), in that one with each run of invalid bytes made U+FFFD; else as Windows-1252. That step reads every
// byte, so the result always holds text.
std::optional<std::string> decode(ByteView bytes, std::optional<std::string_view> charset);

// The bytes as text in one named charset, none when the name is unknown or the bytes are invalid in it.
std::optional<std::string> decodeStrictly(ByteView bytes, std::string_view charset);

// Every byte a character: the five bytes Windows-1252 leaves unassigned read as C1 controls.
std::string windows1252ToUTF8(ByteView bytes);

} // namespace tolmo::Charset
