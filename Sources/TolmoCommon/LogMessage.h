#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tolmo {

// How a value shows in the system log: as it is, as "<private>", or as "<private:" + 8 hex digits of its
// SHA-256 + ">" so that one value can be followed without being shown. The log file always shows it whole.
enum class LogPrivacy { visible, hidden, hashed };

namespace detail {

template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) { out << value; };

template <typename T> std::string logDescription(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
        return value.string(); // streaming a path would quote it
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        char digits[64];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return std::string(digits, end);
    } else {
        static_assert(Streamable<T>, "a logged value needs a text: a string, a number, a path or operator<<");
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

} // namespace detail

// One interpolated value with its privacy. Made only by logPublic, logPrivate and logHashed, so no value
// reaches a message without saying how it may show.
class LogValue {
public:
    const std::string& description() const { return description_; }
    LogPrivacy privacy() const { return privacy_; }

private:
    LogValue(std::string description, LogPrivacy privacy) : description_(std::move(description)), privacy_(privacy) {}

    template <typename T> friend LogValue logPublic(const T& value);
    template <typename T> friend LogValue logPrivate(const T& value);
    template <typename T> friend LogValue logHashed(const T& value);

    std::string description_;
    LogPrivacy privacy_;
};

// Counts, identifiers, host names, type names.
template <typename T> LogValue logPublic(const T& value) {
    return LogValue(detail::logDescription(value), LogPrivacy::visible);
}
// Paths, addresses, personal data, error descriptions.
template <typename T> LogValue logPrivate(const T& value) {
    return LogValue(detail::logDescription(value), LogPrivacy::hidden);
}
// Private, but recognisable across lines by its hash prefix.
template <typename T> LogValue logHashed(const T& value) {
    return LogValue(detail::logDescription(value), LogPrivacy::hashed);
}

// A log text in two renderings: whole for the log file, redacted for the system log. Built from string
// literals and LogValues only: a std::string or a char pointer does not compile as a piece, so no text
// of unknown privacy gets in.
class LogMessage {
public:
    class Piece {
    public:
        template <std::size_t N> Piece(const char (&literal)[N]) : content_(std::string_view(literal)) {}
        template <std::size_t N> Piece(char (&)[N]) = delete; // a buffer is data, not a literal
        Piece(LogValue value) : content_(std::move(value)) {}

    private:
        friend class LogMessage;
        std::variant<std::string_view, LogValue> content_;
    };

    template <std::size_t N> LogMessage(const char (&literal)[N]) : full_(literal), redacted_(literal) {}
    template <std::size_t N> LogMessage(char (&)[N]) = delete;
    LogMessage(std::initializer_list<Piece> pieces);

    // A failed operation: `phrase` names what was not done and ends in ": ", as in "marker not written: ";
    // then the error's type name (visible), a blank and its description (hidden).
    static LogMessage failure(LogMessage phrase, const std::exception& error);

    const std::string& fullText() const { return full_; }
    const std::string& redactedText() const { return redacted_; }

private:
    void append(const Piece& piece);

    std::string full_;
    std::string redacted_;
};

} // namespace tolmo
