/*
 * Checks how GoogleClient::read turns the bytes of a Google desktop client file into a client, and
 * which ClientReadError it throws for bytes it refuses. One complete file is the base, and small
 * helpers change copies of it, so a case differs from a good file only in what it names. errorOf
 * turns the throw into a value that the tables compare with the expected error. The tests go from
 * accepted files, through missing or unusable fields, to well-formed addresses that are not
 * Google's, and last to the loopback allowance.
 */
#include "TolmoGoogle/GoogleClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace tolmo {
namespace {

using Kind = ClientReadError::Kind;

// Builds a fresh object on each call, so a test may change its copy without touching another test.
// It carries more than the reader needs, such as project_id and a top-level extra, which shows
// that unknown members do not make a file fail.
nlohmann::json desktopClient() {
    return {{"installed",
             {{"client_id", "id.apps.googleusercontent.com"},
              {"project_id", "p"},
              {"auth_uri", "https://accounts.google.com/o/oauth2/auth"},
              {"token_uri", "https://oauth2.googleapis.com/token"},
              {"auth_provider_x509_cert_url", "https://www.googleapis.com/oauth2/v1/certs"},
              {"client_secret", "GOCSPX-secret"},
              {"redirect_uris", {"http://localhost"}}}},
            {"extra", 1}};
}

// Removes fields from inside "installed", not from the top level. The object itself stays even
// when several keys go, so the error is about a field and not about the kind of file.
nlohmann::json without(std::initializer_list<const char*> keys) {
    auto file = desktopClient();
    for (auto key : keys)
        file["installed"].erase(key);
    return file;
}

// Replaces or adds one field of "installed". The value is any JSON, so a case can put a number
// such as 42 where a string belongs.
nlohmann::json with(const char* key, nlohmann::json value) {
    auto file = desktopClient();
    file["installed"][key] = std::move(value);
    return file;
}

// The error a file gives, or nothing when it reads.
std::optional<ClientReadError> errorOf(const std::string& bytes, bool allowLoopbackHTTP = false) {
    try {
        // The client that was read is dropped, since only the failure matters here. An exception
        // of another type is not caught below and fails the test that called.
        GoogleClient::read(bytes, allowLoopbackHTTP);
        return std::nullopt;
    } catch (const ClientReadError& error) {
        return error;
    }
}

TEST(GoogleClient, ReadsADesktopClientFile) {
    auto client = GoogleClient::read(desktopClient().dump());
    EXPECT_EQ(client.clientID, "id.apps.googleusercontent.com");
    EXPECT_EQ(client.clientSecret, "GOCSPX-secret");
    EXPECT_EQ(client.authorizationEndpoint, "https://accounts.google.com/o/oauth2/auth");
    EXPECT_EQ(client.tokenEndpoint, "https://oauth2.googleapis.com/token");
    // Two reads of the same bytes must compare equal, so equality goes by the contents of the
    // client and not by identity.
    EXPECT_EQ(client, GoogleClient::read(desktopClient().dump()));
    EXPECT_EQ(GoogleClient::fileName, "google_client_secret.json");

    // Only these four fields are needed. The authorization address here has the path
    // /o/oauth2/v2/auth while desktopClient has /o/oauth2/auth, so both forms must stay accepted.
    nlohmann::json minimal = {{"installed",
                               {{"client_id", "a"},
                                {"client_secret", "b"},
                                {"auth_uri", "https://accounts.google.com/o/oauth2/v2/auth"},
                                {"token_uri", "https://oauth2.googleapis.com/token"}}}};
    EXPECT_EQ(GoogleClient::read(minimal.dump()).clientSecret, "b");
}

TEST(GoogleClient, RejectsFilesInOrderOfTheirFields) {
    const ClientReadError notDesktop = ClientReadError::notADesktopClient();
    // A field that is absent, empty, of the wrong type or not a usable address gives the same
    // error, which carries only the key. The table therefore needs no separate expectation for
    // each cause.
    auto missing = [](const char* key) { return ClientReadError::missingField(key); };
    struct Case {
        std::string name;
        std::string bytes;
        ClientReadError expected;
    };
    nlohmann::json web = desktopClient();
    // The copy has to come before the erase below, which removes the source. The result has
    // complete fields under "web" and is still refused, because the reader looks for "installed".
    web["web"] = web["installed"];
    web.erase("installed");
    // Two faults in one file show which is reported: auth_uri is looked at before token_uri, so
    // the unusable address wins over the missing one.
    nlohmann::json unusableAuthNoToken = without({"token_uri"});
    unusableAuthNoToken["installed"]["auth_uri"] = "::not an address";
    // Bytes that are not JSON, or JSON without an "installed" object, give notDesktop; faults
    // inside that object give the field's key. Keys are written in sorted order, so the first 40
    // bytes of the "cut short" case end within "installed" and the text does not parse. With
    // client_id and token_uri both gone, client_id is the one named. Plain http, a file address
    // and an address without a host count as a missing field, not as a foreign endpoint.
    const Case cases[] = {
        {"empty file", "", notDesktop},
        {"plain text", "client_id=abc", notDesktop},
        {"array", "[1,2]", notDesktop},
        {"cut short", desktopClient().dump().substr(0, 40), notDesktop},
        {"web client", web.dump(), notDesktop},
        {"installed is a string", nlohmann::json{{"installed", "x"}}.dump(), notDesktop},
        {"installed is an array", nlohmann::json{{"installed", {1, 2}}}.dump(), notDesktop},
        {"no client_id", without({"client_id"}).dump(), missing("client_id")},
        {"client_id a number", with("client_id", 42).dump(), missing("client_id")},
        {"client_id empty", with("client_id", "").dump(), missing("client_id")},
        {"no client_id nor token_uri", without({"client_id", "token_uri"}).dump(), missing("client_id")},
        {"no client_secret", without({"client_secret"}).dump(), missing("client_secret")},
        {"client_secret empty", with("client_secret", "").dump(), missing("client_secret")},
        {"no auth_uri", without({"auth_uri"}).dump(), missing("auth_uri")},
        {"auth_uri unusable, token_uri missing", unusableAuthNoToken.dump(), missing("auth_uri")},
        {"auth_uri over http", with("auth_uri", "http://accounts.google.com/o/oauth2/auth").dump(),
         missing("auth_uri")},
        {"auth_uri a file", with("auth_uri", "file:///etc/passwd").dump(), missing("auth_uri")},
        {"auth_uri without host", with("auth_uri", "https://").dump(), missing("auth_uri")},
        {"no token_uri", without({"token_uri"}).dump(), missing("token_uri")},
        {"token_uri over http", with("token_uri", "http://oauth2.googleapis.com/token").dump(),
         missing("token_uri")},
        {"token_uri to loopback without the test allowance",
         with("token_uri", "http://127.0.0.1:9/token").dump(), missing("token_uri")},
        {"token_uri a number", with("token_uri", 7).dump(), missing("token_uri")},
    };
    for (const auto& c : cases) {
        auto error = errorOf(c.bytes);
        // The assertion must stop the test here, because the next line dereferences the optional.
        // The case name tells which row failed.
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(*error, c.expected) << c.name << ": " << error->what();
    }
}

// The file decides nothing about where the client's secret and the account's tokens go: any address but
// Google's own is refused, however trustworthy its certificate.
TEST(GoogleClient, RefusesEndpointsThatAreNotGoogles) {
    // The expected error holds the key and the bare host. A port, a path or user information in
    // the address is not part of it, as the cases with port 8443 and with "me@" show.
    auto foreign = [](const char* key, const char* host) {
        return ClientReadError::foreignEndpoint(key, host);
    };
    struct Case {
        const char* name;
        const char* key;
        const char* address;
        ClientReadError expected;
    };
    // Matching the host is not enough: another path, another port or user information on
    // oauth2.googleapis.com is refused too. The look-alike case begins with Google's host name but
    // ends in example.net, so a comparison by prefix would wrongly pass it. The last case shows
    // that each key has its own accepted addresses: Google's token address is foreign as auth_uri.
    const Case cases[] = {
        {"token_uri on another host", "token_uri", "https://tokens.example.net/token",
         foreign("token_uri", "tokens.example.net")},
        {"token_uri on a look-alike host", "token_uri", "https://oauth2.googleapis.com.example.net/token",
         foreign("token_uri", "oauth2.googleapis.com.example.net")},
        {"token_uri on Google's host with another path", "token_uri", "https://oauth2.googleapis.com/tokens",
         foreign("token_uri", "oauth2.googleapis.com")},
        {"token_uri on Google's host with another port", "token_uri",
         "https://oauth2.googleapis.com:8443/token", foreign("token_uri", "oauth2.googleapis.com")},
        {"token_uri with user information", "token_uri", "https://me@oauth2.googleapis.com/token",
         foreign("token_uri", "oauth2.googleapis.com")},
        {"token_uri on https loopback", "token_uri", "https://127.0.0.1/token",
         foreign("token_uri", "127.0.0.1")},
        {"auth_uri on another host", "auth_uri", "https://login.example.net/o/oauth2/auth",
         foreign("auth_uri", "login.example.net")},
        {"auth_uri as the token endpoint", "auth_uri", "https://oauth2.googleapis.com/token",
         foreign("auth_uri", "oauth2.googleapis.com")},
    };
    for (const auto& c : cases) {
        // Only one key is replaced and the other endpoint stays Google's, so the error can come
        // only from the address under test.
        auto error = errorOf(with(c.key, c.address).dump());
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(*error, c.expected) << c.name << ": " << error->what();
        EXPECT_TRUE(errorOf(with(c.key, c.address).dump(), true).has_value()) << c.name;
    }
    // The sentence names both the key and the host, so that the user can find the entry in the
    // file.
    EXPECT_EQ(
        foreign("token_uri", "tokens.example.net").userMessage(),
        "The Google client file sends its \"token_uri\" to tokens.example.net, which is not Google's, so "
        "it is not used: sign-ins and tokens go to Google only.");
}

TEST(GoogleClient, LoopbackEndpointsOnlyWithTheTestAllowance) {
    // Both endpoints are moved to loopback, so the allowance has to cover each of them and a port
    // such as 8080.
    auto file = with("token_uri", "http://127.0.0.1:8080/token");
    file["installed"]["auth_uri"] = "http://127.0.0.1:8080/auth";
    EXPECT_FALSE(errorOf(file.dump(), true).has_value());
    EXPECT_TRUE(errorOf(file.dump(), false).has_value());
    EXPECT_TRUE(errorOf(with("token_uri", "http://127.0.0.2/token").dump(), true).has_value());
}

} // namespace
} // namespace tolmo
