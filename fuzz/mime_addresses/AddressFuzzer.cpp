// Address fields as senders and users write them.
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::ByteView bytes(data, size);
    for (const tolmo::MailAddress& address : tolmo::AddressList::parse(tolmo::textOf(bytes))) {
        if (address.address.find('@') == std::string::npos)
            std::abort();
        if (address.name && address.name->empty())
            std::abort();
        (void)address.shown();
    }
    return 0;
}
