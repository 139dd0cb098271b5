#pragma once

#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoPlatform/SecretStore.h"

#include <memory>
#include <optional>
#include <string>

namespace tolmo {

// The refresh token of each account address in the user's keyring, named by `service` (the application
// identifier) and the address exactly. Access tokens are never stored. Fails only with KeychainError.
class TokenStore {
public:
    using KeychainError = tolmo::KeychainError;

    TokenStore(std::string service, std::shared_ptr<SecretStore> secrets);

    const std::string& service() const { return service_; }

    std::optional<std::string> token(const std::string& address) const;
    void save(const std::string& token, const std::string& address) const;
    // Removing a token that is not there succeeds.
    void remove(const std::string& address) const;

private:
    std::string service_;
    std::shared_ptr<SecretStore> secrets_;
};

} // namespace tolmo
