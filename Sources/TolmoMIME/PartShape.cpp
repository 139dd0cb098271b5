/*
 * Builds the two kinds of shape node. A leaf made through the five-argument constructor has its
 * strings lower-cased, so shapes from different sources compare equal whatever their case;
 * multipart() stores its subtype as given.
 */
#include "TolmoMIME/PartShape.h"

#include "TolmoMIME/UnicodeText.h"

namespace tolmo {

PartShape::Leaf::Leaf(std::string type, std::string subtype, std::optional<std::string> disposition,
                      bool isNamed, bool hasContentID)
    : type(UnicodeText::lowercased(type)), subtype(UnicodeText::lowercased(subtype)), isNamed(isNamed),
      hasContentID(hasContentID) {
    if (disposition)
        this->disposition = UnicodeText::lowercased(*disposition);
}

PartShape PartShape::multipart(std::string subtype, std::vector<PartShape> parts) {
    return PartShape{Multipart{std::move(subtype), std::move(parts)}};
}

PartShape PartShape::leaf(Leaf leaf) {
    return PartShape{std::move(leaf)};
}

} // namespace tolmo
