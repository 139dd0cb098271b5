// Address fields as senders and users write them: whatever the field, every address read is an addr-spec
// (the ASCII grammar the builder writes, or with UTF-8 in its atoms), never a piece of the field around it,
// and no name is empty.
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Building/HeaderSyntax.h"
#include "TolmoMIME/Bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolmo::ByteView bytes(data, size);
    for (const tolmo::MailAddress& address : tolmo::AddressList::parse(tolmo::textOf(bytes))) {
        bool ascii = std::all_of(address.address.begin(), address.address.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii ? !tolmo::HeaderSyntax::isAddrSpec(address.address)
                  : !tolmo::HeaderSyntax::isReceivedAddrSpec(address.address))
            std::abort();
        if (address.name && address.name->empty())
            std::abort();
        (void)address.shown();
    }
    return 0;
}
