#pragma once

#include "TolmoPlatform/SecretStore.h"

namespace tolmo {

// Secrets in the user's keyring through the freedesktop Secret Service (libsecret), in the default
// collection, one item per service and account. With no service on the session bus every call fails with
// `notAvailable`; there is deliberately no fallback to a file. Calls block briefly on D-Bus.
class SecretServiceStore final : public SecretStore {
public:
    Lookup lookup(const std::string& service, const std::string& account) override;
    std::int32_t store(const std::string& service, const std::string& account,
                       const std::string& secret) override;
    std::int32_t remove(const std::string& service, const std::string& account) override;
};

} // namespace tolmo
