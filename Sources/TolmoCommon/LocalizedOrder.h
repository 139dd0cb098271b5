#pragma once

// Names ordered the way a file manager orders them: in the user's locale, letter case ignored, accents
// counted, numbers by value ("mail2" before "mail10").

#include <memory>
#include <string_view>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace tolmo {

class LocalizedOrder {
public:
    LocalizedOrder();
    ~LocalizedOrder();
    LocalizedOrder(LocalizedOrder&&) noexcept;
    LocalizedOrder& operator=(LocalizedOrder&&) noexcept;

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int compare(std::string_view a, std::string_view b) const;

private:
    std::unique_ptr<icu::Collator> collator_; // absent when ICU has none: then byte order
};

} // namespace tolmo
