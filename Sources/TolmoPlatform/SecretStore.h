#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tolmo {

// A store of secrets named by service and account, each name compared exactly. Every operation answers with
// a status instead of throwing, so the caller decides what a failure means: 0 is success, `itemNotFound`
// says no secret has that name, anything else is a failure of the store.
class SecretStore {
public:
    static constexpr std::int32_t success = 0;
    static constexpr std::int32_t itemNotFound = -25300;
    // No Secret Service answers on the session bus.
    static constexpr std::int32_t notAvailable = -25291;
    // The service answered but refused (a locked keyring, a dismissed prompt, a broken item).
    static constexpr std::int32_t refused = -25293;

    struct Lookup {
        std::int32_t status = success;
        std::optional<std::string> secret; // present only with success
    };

    virtual ~SecretStore() = default;

    virtual Lookup lookup(const std::string& service, const std::string& account) = 0;
    // Creates the item or replaces its secret.
    virtual std::int32_t store(const std::string& service, const std::string& account,
                               const std::string& secret) = 0;
    virtual std::int32_t remove(const std::string& service, const std::string& account) = 0;
};

// Secrets in memory, for tests; `failWith` makes every later call fail with that status.
class InMemorySecretStore final : public SecretStore {
public:
    Lookup lookup(const std::string& service, const std::string& account) override;
    std::int32_t store(const std::string& service, const std::string& account,
                       const std::string& secret) override;
    std::int32_t remove(const std::string& service, const std::string& account) override;

    void failWith(std::optional<std::int32_t> status);
    int lookupCount() const;
    std::size_t itemCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> items_;
    std::optional<std::int32_t> failure_;
    int lookups_ = 0;
};

} // namespace tolmo
