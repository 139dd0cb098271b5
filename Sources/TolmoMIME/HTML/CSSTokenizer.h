#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// CSS split into tokens by the rules of CSS syntax: comments dropped, escapes decoded, strings and url()
// read whole, so a filter judges names and values as a browser would read them and not as they are spelled.
namespace tolmo::CSS {

enum class TokenType {
    ident,
    function, // the name, its "(" included in the token
    atKeyword,
    hash,
    string,
    badString,
    url, // an unquoted url(...), its address decoded
    badURL,
    delim,
    number,
    percentage,
    dimension,
    whitespace,
    cdo,
    cdc,
    colon,
    semicolon,
    comma,
    openSquare,
    closeSquare,
    openParen,
    closeParen,
    openCurly,
    closeCurly,
};

struct Token {
    TokenType type;
    // Decoded name, string or address; the character of a delim; the numeric text of a number, percentage or
    // dimension as written (it holds no escapes).
    std::string value;
    std::string unit; // of a dimension, decoded
};

std::vector<Token> tokenize(std::string_view css);
// None once the text holds more than `mostTokens`: each token costs a few dozen bytes, many times its text.
std::optional<std::vector<Token>> tokenize(std::string_view css, std::size_t mostTokens);

// Whether CSS would read the two tokens as others if they stood side by side.
bool runTogether(const Token& first, const Token& second);

// The tokens written back as CSS that reads as the same tokens: names, strings and addresses escaped where
// needed, an empty comment between tokens that would otherwise run together. The text holds no "<" that a
// "/" or "!" follows, so it is safe inside a style element.
void serialize(const Token& token, std::string& out, const Token* previous);

} // namespace tolmo::CSS
