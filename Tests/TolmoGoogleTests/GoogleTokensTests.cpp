/*
 * Checks how GoogleTokens reads the token endpoint's answers and what it posts to get them. The
 * first tests call the reading and encoding functions directly with texts and a fixed date. The
 * TokenEndpoint tests send real requests to a fake Google, provoke a failure and then look at the
 * recorded request or at the error. Along the way they fix the order of the form fields and the
 * removal of sent values from error texts.
 */
#include "TolmoFakeGoogle/FakeGoogle.h"
#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoShared/Base64.h"
#include "TolmoShared/PercentEncoding.h"

#include <gtest/gtest.h>
#include <variant>

namespace tolmo {
namespace {

using namespace std::chrono_literals;
using testing::FakeGoogle;
using testing::FakeRequest;
using testing::FakeResponse;

// A fixed "now", passed in instead of read from a clock, so expiry dates can be compared exactly.
const auto referenceDate = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

// Makes the middle piece of an identity token, which uses the URL alphabet of Base64. The cast
// only views the characters as bytes.
std::string encode(const std::string& text) {
    return Base64::encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                              Base64::Alphabet::url);
}

using Outcome = std::variant<GoogleTokens, ExchangeError>;

// Turns the two ways out, a value or an ExchangeError, into one variant. A test that gets the
// wrong one fails at std::get or at the check of the alternative.
Outcome read(int status, const std::string& body) {
    try {
        return GoogleTokens::readAnswer(status, body, referenceDate, {});
    } catch (const ExchangeError& error) {
        return error;
    }
}

TEST(GoogleTokens, ReadsSuccessfulAnswers) {
    // Only the middle piece has meaning here; "h" and "s" merely fill the places of header and
    // signature.
    std::string idToken = "h." + encode("{\"email\":\"ada@example.com\"}") + ".s";
    auto full = std::get<GoogleTokens>(read(200, "{\"access_token\":\"ya29.a\",\"expires_in\":3599,"
                                                 "\"refresh_token\":\"1//r\",\"id_token\":\"" +
                                                     idToken + "\"}"));
    EXPECT_EQ(full, (GoogleTokens{"ya29.a", referenceDate + 3599s, "1//r", "ada@example.com"}));

    struct Case {
        std::string body;
        std::chrono::system_clock::duration lifetime;
    };
    // Only a JSON number sets the lifetime. Absent, null or the text "3599" gives the default of
    // 3600 seconds, which the text case proves by differing by one. Fractions are kept: 12.5
    // becomes 12500 ms.
    const Case lifetimes[] = {
        {"{\"access_token\":\"a\"}", 3600s},
        {"{\"access_token\":\"a\",\"expires_in\":\"3599\"}", 3600s},
        {"{\"access_token\":\"a\",\"expires_in\":12.5}", 12500ms},
        {"{\"access_token\":\"a\",\"expires_in\":null}", 3600s},
        // Absurd lifetimes are held to a bound instead of overflowing the date.
        {"{\"access_token\":\"a\",\"expires_in\":1e300}", std::chrono::seconds(1'000'000'000)},
    };
    for (const auto& c : lifetimes) {
        auto tokens = std::get<GoogleTokens>(read(200, c.body));
        EXPECT_EQ(tokens.expiresAt, referenceDate + c.lifetime) << c.body;
        EXPECT_FALSE(tokens.refreshToken);
        EXPECT_FALSE(tokens.address);
    }
    // The access token is enough for success. A refresh token of the wrong type and an identity
    // token without a second piece are treated as absent and do not fail the answer.
    auto odd =
        std::get<GoogleTokens>(read(200, "{\"access_token\":\"a\",\"refresh_token\":5,\"id_token\":\"x\"}"));
    EXPECT_FALSE(odd.refreshToken);
    EXPECT_FALSE(odd.address);
}

TEST(GoogleTokens, FailedAnswersAndTheirSentences) {
    struct Case {
        int status;
        std::string body;
        ExchangeError expected;
        std::string sentence;
    };
    const std::string complete = "{\"access_token\":\"a\",\"expires_in\":3599,\"refresh_token\":\"r\"}";
    // Success needs status 200 and a text access_token: the complete body fails with 201. An
    // invalid_grant error is recognised before the status counts, so it gives grantRefused even
    // with 200. For other errors the description is preferred, then the error code, and when
    // neither is text the sentence falls back to the status.
    const Case cases[] = {
        {200, "not json", ExchangeError::failed(200, ""), "Google's sign-in answered with status 200."},
        {200, "{\"access_token\":7}", ExchangeError::failed(200, ""),
         "Google's sign-in answered with status 200."},
        {200, "[\"access_token\"]", ExchangeError::failed(200, ""),
         "Google's sign-in answered with status 200."},
        {201, complete, ExchangeError::failed(201, ""), "Google's sign-in answered with status 201."},
        {400, "{\"error\":\"invalid_grant\",\"error_description\":\"Bad Request\"}",
         ExchangeError::grantRefused(), "Google refused the saved sign-in."},
        {200, "{\"error\":\"invalid_grant\"}", ExchangeError::grantRefused(),
         "Google refused the saved sign-in."},
        {401, "{\"error\":\"invalid_client\",\"error_description\":\"The OAuth client was not found.\"}",
         ExchangeError::failed(401, "The OAuth client was not found."),
         "Google's sign-in said: The OAuth client was not found."},
        {401, "{\"error\":\"invalid_client\"}", ExchangeError::failed(401, "invalid_client"),
         "Google's sign-in said: invalid_client"},
        {400, "{\"error\":3,\"error_description\":false}", ExchangeError::failed(400, ""),
         "Google's sign-in answered with status 400."},
        {500, "<html><body>Server Error</body></html>", ExchangeError::failed(500, ""),
         "Google's sign-in answered with status 500."},
    };
    for (const auto& c : cases) {
        auto outcome = read(c.status, c.body);
        // Must stop the test on a mismatch, since std::get below would throw on the other
        // alternative.
        ASSERT_TRUE(std::holds_alternative<ExchangeError>(outcome)) << c.status << " " << c.body;
        EXPECT_EQ(std::get<ExchangeError>(outcome), c.expected) << c.body;
        EXPECT_EQ(std::get<ExchangeError>(outcome).userMessage(), c.sentence);
    }
}

TEST(GoogleTokens, AddressFromTheIdentityToken) {
    struct Case {
        std::string token;
        std::optional<std::string> address;
    };
    const std::string claims = encode("{\"email\":\"ada@example.com\",\"sub\":\"1\"}");
    // The token is split at the dots, empty pieces are dropped, and the second remaining piece is
    // read. So ".h." before the claims still leaves them second, while the claims alone are the
    // first piece and give nothing. A third piece is not needed. Whatever cannot be decoded, is
    // not an object or has no text under "email" gives no address instead of an error.
    const Case cases[] = {
        {"h." + claims + ".s", "ada@example.com"},
        {"h.." + claims + ".s", "ada@example.com"}, // the empty piece is dropped
        {".h." + claims, "ada@example.com"},
        {"h." + claims, "ada@example.com"},
        {claims, std::nullopt},
        {"", std::nullopt},
        {"h." + encode("{\"sub\":\"1\"}") + ".s", std::nullopt},
        {"h." + encode("{\"email\":5}") + ".s", std::nullopt},
        {"h." + encode("[\"email\"]") + ".s", std::nullopt},
        {"h." + encode("not json") + ".s", std::nullopt},
        {"h.!!!!.s", std::nullopt},
        {"h.a.s", std::nullopt}, // one character cannot be Base64
        // 16 bytes encode to 22 characters (remainder 2): two "=" are added before decoding.
        {"h." + encode("{\"email\":\"ab@c\"}") + ".s", "ab@c"},
        {"h." + encode("{\"email\":\"\xC3\xA9@example.com\"}") + ".s", "\xC3\xA9@example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleTokens::addressFromIDToken(c.token), c.address) << c.token;
}

TEST(GoogleTokens, FormBodyEncoding) {
    // Fields come out sorted by name, whatever order they are given in: b is listed first but a is
    // written first. A blank becomes %20 and not a plus sign, and text beyond ASCII is encoded
    // byte by byte, so one accented letter gives %C3%A9.
    EXPECT_EQ(GoogleTokens::formBody({{"b", "a/b+c d"}, {"a", "Az09-._~"}, {"c", "\xC3\xA9&="}}),
              "a=Az09-._~&b=a%2Fb%2Bc%20d&c=%C3%A9%26%3D");
    EXPECT_EQ(GoogleTokens::formBody({}), "");
}

// Pairs the fake with the real curl transport, so the tests cover what actually goes over the
// wire. Plain http to loopback is allowed, as a server within the test needs. The fake is declared
// first and so outlives the transport.
class TokenEndpoint : public ::testing::Test {
protected:
    FakeGoogle google;
    CurlHTTPTransport transport{{.allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}}};
};

TEST_F(TokenEndpoint, RefreshPostsFourFieldsInOrder) {
    // A refresh token the fake never issued: it answers invalid_grant.
    EXPECT_THROW(runBlocking([&] {
                     return GoogleTokens::refresh("1//a/b+c", google.client(), transport, referenceDate);
                 }),
                 ExchangeError);
    // The request was recorded although the call threw, so its contents can still be checked. A
    // count of one also shows that the refusal is not retried.
    auto requests = google.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path(), "/token");
    EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
    // The client identifies itself by id and secret in the body, so there is no authorization
    // header.
    EXPECT_EQ(requests[0].header("authorization"), "");
    // The slashes and the plus of the refresh token must be encoded; a bare plus in a form body
    // would be read as a blank.
    EXPECT_EQ(requests[0].body, std::string("client_id=") + FakeGoogle::clientID +
                                    "&client_secret=" + FakeGoogle::clientSecret +
                                    "&grant_type=refresh_token&refresh_token=1%2F%2Fa%2Fb%2Bc");
}

// The endpoint's words go into the error, and so into the log: what it echoes of the request does not.
TEST_F(TokenEndpoint, AnEchoOfWhatWasSentIsTakenOutOfTheError) {
    const std::string refreshToken = "1//0gLq8cX2vRtY7kZpWmN4sHbJ9dFeA3uQiO6lVyTc";
    // The echo holds the refresh token twice: once broken by a line break after 20 characters,
    // once percent-encoded, with the client secret in between. The doubled backslash puts a JSON
    // escape into the body, which becomes a real line break when parsed. A plain search for the
    // token would miss both forms.
    google.answerRefreshesWith(
        FakeResponse::json(400, "{\"error\":\"invalid_request\",\"error_description\":\"Bad token " +
                                    refreshToken.substr(0, 20) + "\\n" + refreshToken.substr(20) +
                                    " in client_secret=" + FakeGoogle::clientSecret +
                                    "&refresh_token=" + PercentEncoding::unreserved(refreshToken) + "\"}"));
    try {
        // The error's message is needed, which EXPECT_THROW would not give. FAIL is reached only
        // when nothing was thrown.
        runBlocking(
            [&] { return GoogleTokens::refresh(refreshToken, google.client(), transport, referenceDate); });
        FAIL() << "no error";
    } catch (const ExchangeError& error) {
        // The words around the values stay, so the message is still of use. The token broken over
        // two lines becomes a single mark, not one for each half.
        EXPECT_EQ(error.message(),
                  "Bad token [redacted] in client_secret=[redacted]&refresh_token=[redacted]");
    }
    // Without a description the error code becomes the message, so it has to go through the same
    // removal.
    google.answerRefreshesWith(FakeResponse::json(400, "{\"error\":\"" + refreshToken + "\"}"));
    try {
        runBlocking(
            [&] { return GoogleTokens::refresh(refreshToken, google.client(), transport, referenceDate); });
        FAIL() << "no error";
    } catch (const ExchangeError& error) {
        EXPECT_EQ(error.message(), "[redacted]");
    }
}

TEST_F(TokenEndpoint, ExchangePostsSixFieldsInOrder) {
    EXPECT_THROW(runBlocking([&] {
                     // The code, the verifier and the redirect address are passed in as they are;
                     // the encoding is left to the form body.
                     return GoogleTokens::exchange("4/c", "verifier", "http://127.0.0.1:5", google.client(),
                                                   transport, referenceDate);
                 }),
                 ExchangeError);
    auto requests = google.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The six fields are in alphabetical order, as formBody sorts them. Here the redirect address
    // is encoded in full, colons and slashes included.
    EXPECT_EQ(requests[0].body, std::string("client_id=") + FakeGoogle::clientID +
                                    "&client_secret=" + FakeGoogle::clientSecret +
                                    "&code=4%2Fc&code_verifier=verifier&grant_type=authorization_code"
                                    "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5");
}

} // namespace
} // namespace tolmo
