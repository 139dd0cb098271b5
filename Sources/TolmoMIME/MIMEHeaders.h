#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The fields of a header block in the order they stand; duplicates all kept, names as written, values
// unfolded and trimmed of blanks but not decoded.
struct MIMEHeaders {
    struct Field {
        std::string name;
        std::string value;
        friend bool operator==(const Field&, const Field&) = default;
    };
    std::vector<Field> fields;

    MIMEHeaders() = default;
    // The block without the empty line that ends it, as its bytes came: lines end at LF, CR LF or CR, and a
    // field that isn't UTF-8 is read on its own in the fallback charsets.
    explicit MIMEHeaders(std::string_view block);

    // The value of the first field of that name, compared without regard to case.
    const std::string* find(std::string_view name) const;
    std::optional<std::string> operator[](std::string_view name) const;
    // The value with its encoded words decoded.
    std::optional<std::string> decoded(std::string_view name) const;

    friend bool operator==(const MIMEHeaders&, const MIMEHeaders&) = default;
};

} // namespace tolmo
