/*
 * Keeps secrets in a map keyed by the pair of service and account, and answers with status codes.
 * One mutex guards the map, the lookup counter and the failure set through failWith(). While a
 * failure is set, lookup, store and remove return it and leave the items as they were; nullopt
 * restores normal answers.
 */
#include "TolmoPlatform/SecretStore.h"

namespace tolmo {

SecretStore::Lookup InMemorySecretStore::lookup(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    // Counted before the failure check, so refused lookups and misses count too.
    ++lookups_;
    if (failure_)
        return {*failure_, std::nullopt};
    auto found = items_.find({service, account});
    if (found == items_.end())
        return {itemNotFound, std::nullopt};
    return {success, found->second};
}

std::int32_t InMemorySecretStore::store(const std::string& service, const std::string& account,
                                        const std::string& secret) {
    std::lock_guard lock(mutex_);
    if (failure_)
        return *failure_;
    // Replaces an earlier secret of the same pair, so itemCount() doesn't grow.
    items_[{service, account}] = secret;
    return success;
}

std::int32_t InMemorySecretStore::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    if (failure_)
        return *failure_;
    return items_.erase({service, account}) ? success : itemNotFound;
}

void InMemorySecretStore::failWith(std::optional<std::int32_t> status) {
    std::lock_guard lock(mutex_);
    failure_ = status;
}

int InMemorySecretStore::lookupCount() const {
    std::lock_guard lock(mutex_);
    return lookups_;
}

std::size_t InMemorySecretStore::itemCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

} // namespace tolmo
