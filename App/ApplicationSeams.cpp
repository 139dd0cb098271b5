#include "ApplicationSeams.h"

#include "TolmoPlatform/SecretServiceStore.h"

namespace tolmo {

ApplicationSeams ApplicationSeams::production() {
    return ApplicationSeams{
        IMAPClient::ServerTrust::system(), {}, false, std::make_shared<SecretServiceStore>()};
}

} // namespace tolmo
