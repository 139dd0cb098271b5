/*
 * Passes lookup, store and remove to libsecret's synchronous calls and folds the outcomes into the
 * status codes of SecretStore. The three methods share one schema and the same two attributes,
 * service and account, so an item stored by one is found by the others. A GError goes through
 * statusOf, which picks the code and frees the error; a missing item is told apart by a null
 * secret or a false removal without an error.
 */
#include "TolmoPlatform/SecretServiceStore.h"

#include <libsecret/secret.h>

namespace tolmo {

namespace {

const SecretSchema* schema() {
    // Generic items matched by attributes alone, so the service attribute alone tells applications apart.
    static const SecretSchema generic = {"org.freedesktop.Secret.Generic",
                                         SECRET_SCHEMA_DONT_MATCH_NAME,
                                         {
                                             {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                             {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                             {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         },
                                         0,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};
    return &generic;
}

// Takes ownership of the error and turns it into a status.
std::int32_t statusOf(GError* error) {
    if (!error)
        return SecretStore::success;
    std::int32_t status = SecretStore::refused;
    // The error's domain decides, not its code: D-Bus, I/O and process-start errors count as a
    // service out of reach, while any other domain, such as libsecret's own, stays `refused`.
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR)
        status = SecretStore::notAvailable;
    g_error_free(error);
    return status;
}

} // namespace

SecretStore::Lookup SecretServiceStore::lookup(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(),
                                                "account", account.c_str(), nullptr);
    // Must come before the null test below, since the secret is null after a failure as well as
    // for a missing item.
    if (error)
        return {statusOf(error), std::nullopt};
    if (!secret)
        return {itemNotFound, std::nullopt};
    std::string value(secret);
    bool valid = g_utf8_validate(secret, -1, nullptr);
    secret_password_free(secret);
    // Bytes that are not UTF-8 give success without a secret, so a caller has to test the optional
    // and not the status alone.
    if (!valid)
        return {success, std::nullopt};
    return {success, std::move(value)};
}

std::int32_t SecretServiceStore::store(const std::string& service, const std::string& account,
                                       const std::string& secret) {
    GError* error = nullptr;
    std::string label = service + " " + account;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                               &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    return statusOf(error);
}

std::int32_t SecretServiceStore::remove(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(),
                                                  "account", account.c_str(), nullptr);
    if (error)
        return statusOf(error);
    return removed ? success : itemNotFound;
}

} // namespace tolmo
