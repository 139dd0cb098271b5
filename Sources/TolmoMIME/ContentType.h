#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

// The value and parameters of a Content-Type or Content-Disposition field: the value lower-cased
// ("text/plain" when absent or empty), parameter names lower-cased, values unquoted, RFC 2231 segments
// joined and decoded.
struct ContentType {
    std::string value = "text/plain";
    std::map<std::string, std::string> parameters;

    ContentType() = default;
    // Comments in the value are dropped and blanks around "/" removed.
    explicit ContentType(std::optional<std::string_view> field);

    // A Content-Type field, whose value must begin with a type and a subtype, which are the value: `fallback`
    // when it is absent, empty or not of that form ("text", "<html>"), its parameters kept. A parameter
    // after the subtype without its ";" is read as a parameter; anything else after it is ignored.
    static ContentType mediaType(std::optional<std::string_view> field,
                                 std::string_view fallback = "text/plain");

    // The first and second non-empty pieces of the value cut at "/", or the empty text.
    std::string type() const;
    std::string subtype() const;

    const std::string* parameter(std::string_view name) const;

    friend bool operator==(const ContentType&, const ContentType&) = default;

private:
    // The value (empty when the field gives none) and the parameters.
    void read(std::string_view field);
};

} // namespace tolmo
