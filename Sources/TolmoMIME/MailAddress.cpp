/*
 * Turns an empty display name into none on construction, so shown() needs one test to choose its
 * form.
 */
#include "TolmoMIME/MailAddress.h"

namespace tolmo {

MailAddress::MailAddress(std::optional<std::string> name, std::string address) : address(std::move(address)) {
    if (name && !name->empty())
        this->name = std::move(name);
}

std::string MailAddress::shown() const {
    if (!name)
        return address;
    return *name + " <" + address + ">";
}

} // namespace tolmo
