#include "TolmoCommon/LocalizedOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace tolmo {

LocalizedOrder::LocalizedOrder() {
    UErrorCode status = U_ZERO_ERROR;
    // Without a language setting ICU's locale is POSIX, whose collation orders by code point; letter case
    // must not count there either.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        locale = icu::Locale::getRoot();
    collator_.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        collator_.reset();
        return;
    }
    collator_->setStrength(icu::Collator::SECONDARY); // accents count, letter case does not
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

LocalizedOrder::~LocalizedOrder() = default;
LocalizedOrder::LocalizedOrder(LocalizedOrder&&) noexcept = default;
LocalizedOrder& LocalizedOrder::operator=(LocalizedOrder&&) noexcept = default;

int LocalizedOrder::compare(std::string_view a, std::string_view b) const {
    if (!collator_)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    return collator_->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                  icu::StringPiece(b.data(), int32_t(b.size())), status);
}

} // namespace tolmo
