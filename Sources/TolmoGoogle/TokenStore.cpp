/*
 * Keeps one token per address in a shared secret store and turns the store's status codes into
 * results or exceptions.
 */
#include "TolmoGoogle/TokenStore.h"

namespace tolmo {

TokenStore::TokenStore(std::string service, std::shared_ptr<SecretStore> secrets)
    : service_(std::move(service)), secrets_(std::move(secrets)) {}

// An absent token is an ordinary result, while other failures throw, so a caller can tell "not
// signed in" from a keyring that cannot be read.
std::optional<std::string> TokenStore::token(const std::string& address) const {
    auto found = secrets_->lookup(service_, address);
    if (found.status == SecretStore::itemNotFound)
        return std::nullopt;
    if (found.status != SecretStore::success)
        throw KeychainError(found.status);
    return found.secret;
}

void TokenStore::save(const std::string& token, const std::string& address) const {
    if (auto status = secrets_->store(service_, address, token); status != SecretStore::success)
        throw KeychainError(status);
}

void TokenStore::remove(const std::string& address) const {
    // A missing item counts as success, so removal can be repeated.
    auto status = secrets_->remove(service_, address);
    if (status != SecretStore::success && status != SecretStore::itemNotFound)
        throw KeychainError(status);
}

} // namespace tolmo
