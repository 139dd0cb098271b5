/*
 * Sends one HTTP request over libcurl for a coroutine without blocking its executor. send vets the
 * request, looks the host name up, then gives a shared Exchange to a detached thread, where
 * perform runs the blocking transfer and its callbacks fill in the answer. outcomeOf turns the
 * result into an exception or null, and the coroutine resumes on its own executor, through the
 * thread or through cancellation, whichever comes first. After a cancellation the thread may still
 * be writing to the Exchange, so its lifetime must not depend on the coroutine or the transport.
 * Lookup and transfer share the request's one time-out.
 */
#include "TolmoPlatform/CurlHTTPTransport.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/HTTPAddress.h"
#include "TolmoPlatform/HTTPTransportError.h"
#include "TolmoPlatform/HandOver.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <variant>

namespace tolmo {

namespace asio = boost::asio;

namespace {

// libcurl's global set-up has to come before its other calls. Transports may be constructed on
// several threads at once: call_once lets one do the work while the others wait for it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Sees only what outcomeOf has not already explained as a cancellation, an oversized answer or a
// refused certificate. A code not listed counts as a bad answer, including the
// CURLE_WEIRD_SERVER_REPLY that perform sets when there is no status.
HTTPTransportError::Kind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return HTTPTransportError::Kind::notConnected;
    case CURLE_OPERATION_TIMEDOUT:
        return HTTPTransportError::Kind::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HTTPTransportError::Kind::secureConnectionFailed;
    default:
        return HTTPTransportError::Kind::badServerResponse;
    }
}

// What the worker thread and the awaiting coroutine share; the worker owns one reference until it ends.
struct Exchange {
    // libcurl reads the body straight from here, so it must not change or move while the transfer
    // runs.
    HTTPRequest request;
    // A copy, because the worker may outlive the transport after a cancellation.
    CurlHTTPTransport::Options options;
    std::string host; // as the certificate must name it; an IPv6 address without brackets
    bool hostIsAddress = false;
    std::string resolvedAddresses; // a CURLOPT_RESOLVE entry; empty for an address literal
    // Set by the cancellation handler while the worker polls it from checkCancelled, hence atomic.
    std::atomic<bool> cancelled{false};
    // Filled in by the worker alone; send reads it only after the worker has reported success.
    HTTPResponse response;
    std::size_t headerBytes = 0;
    std::optional<HTTPTransportError> tooLarge; // why the transfer was stopped by us
    CURLcode code = CURLE_OK;
    long certificateCheck = X509_V_OK; // OpenSSL's verdict on the server's chain
};

// Returning less than was given stops the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* userData) {
    auto& exchange = *static_cast<Exchange*>(userData);
    auto& body = exchange.response.body;
    // Compares with the room left instead of adding up, so nothing can overflow; the body never
    // passes the maximum, so the subtraction cannot wrap. With a maximum of 100 and 90 bytes held,
    // a chunk of 10 is taken and one of 11 stops the transfer.
    if (size * count > exchange.options.maximumBodyBytes - body.size()) {
        // libcurl will report only a write error, so the real reason is kept here for outcomeOf.
        exchange.tooLarge.emplace(HTTPTransportError::Kind::answerTooLarge,
                                  "its body passed " + std::to_string(exchange.options.maximumBodyBytes) +
                                      " bytes");
        return 0;
    }
    body.insert(body.end(), data, data + size * count);
    return size * count;
}

// libcurl calls this for each header line, the status line included. Only the lengths are added
// up: the status and redirect target are asked of libcurl after the transfer. A total of exactly
// 65536 bytes passes, one more stops it.
size_t countHeaders(char*, size_t size, size_t count, void* userData) {
    auto& exchange = *static_cast<Exchange*>(userData);
    exchange.headerBytes += size * count;
    if (exchange.headerBytes > CurlHTTPTransport::maximumHeaderBytes) {
        exchange.tooLarge.emplace(HTTPTransportError::Kind::answerTooLarge,
                                  "its headers passed " +
                                      std::to_string(CurlHTTPTransport::maximumHeaderBytes) + " bytes");
        return 0;
    }
    return size * count;
}

// OpenSSL checks the server's name during the handshake, as it checks the chain, so a mismatch is
// reported as such rather than by libcurl's own check after it (which stays on).
CURLcode checkNameInHandshake(CURL*, void* sslContext, void* userData) {
    const auto& exchange = *static_cast<const Exchange*>(userData);
    // The parameters still belong to the SSL_CTX, so they are not freed here; the connection made
    // from that context inherits them.
    X509_VERIFY_PARAM* parameters = SSL_CTX_get0_param(static_cast<SSL_CTX*>(sslContext));
    // A certificate for "*.example.com" can still match, but one with a wildcard inside a label,
    // such as "www*.example.com", cannot.
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is compared with the certificate's IP entries, a name with its DNS names, so the
    // two need different calls. The length 0 tells OpenSSL to measure the name itself.
    bool set = exchange.hostIsAddress
                   ? X509_VERIFY_PARAM_set1_ip_asc(parameters, exchange.host.c_str()) == 1
                   : X509_VERIFY_PARAM_set1_host(parameters, exchange.host.c_str(), 0) == 1;
    // An error makes libcurl give up before the handshake, so a connection never goes on without
    // the name check; kindOf reports it as secureConnectionFailed.
    return set ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

// libcurl's own sockets are inherited by programs we start (the browser).
curl_socket_t openCloseOnExec(void*, curlsocktype, curl_sockaddr* address) {
    // The flag is set as the socket is created: with a separate fcntl call, another thread could
    // start a program in between.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// A result other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
// outcomeOf looks for.
int checkCancelled(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(userData)->cancelled.load() ? 1 : 0;
}

// Blocks the worker thread until the transfer ends and leaves all results in the exchange. Status
// and redirect are set only on CURLE_OK; after a failure the body may hold part of an answer,
// which send never returns.
void perform(Exchange& exchange) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        exchange.code = CURLE_FAILED_INIT;
        return;
    }
    const auto& request = exchange.request;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // libcurl keeps the pointer without copying the list, so the owner stands outside the if and
    // lives until after curl_easy_perform.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> resolved(nullptr, &curl_slist_free_all);
    if (!exchange.resolvedAddresses.empty()) {
        // Only the lookup is replaced: the URL keeps the host name, so the Host header and the
        // certificate check still use it.
        resolved.reset(curl_slist_append(nullptr, exchange.resolvedAddresses.c_str()));
        curl_easy_setopt(handle, CURLOPT_RESOLVE, resolved.get());
    }
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR,
                     exchange.options.allowLoopbackHTTP ? "http,https" : "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // With following off, libcurl reports where a redirect points through CURLINFO_REDIRECT_URL,
    // read below.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Signals belong to the whole process, so libcurl must not use them for time-outs on a worker
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &openCloseOnExec);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted; TLS 1.3 can still be negotiated.
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!exchange.options.trustAnchorsFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, exchange.options.trustAnchorsFile.c_str());
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &checkNameInHandshake);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    // 0 would mean no limit to libcurl; send passes at least 1 ms.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // libcurl takes proxies from the environment, and a loopback server has to be reached
    // directly.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "127.0.0.1");
    // Changes only the word sent, not how libcurl handles the exchange. HEAD therefore needs
    // NOBODY as well, or libcurl would wait for a body that the server does not send.
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "HEAD")
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    // These methods go out with a body even when it is empty, so the server sees a length of 0;
    // any other method gets one only if the caller supplied it.
    if (!request.body.empty() || request.method == "POST" || request.method == "PATCH" ||
        request.method == "PUT") {
        // The size is given explicitly because the body may hold zero bytes and has no terminator
        // for libcurl to measure by.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // An empty vector's data() may be null, and with a null pointer libcurl would ask its read
        // callback for the body instead.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                         request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
    }

    struct curl_slist* headers = nullptr;
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies and wait for the server.
    headers = curl_slist_append(headers, "Expect:");
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        // Header names ignore case, so "content-type" from the caller counts too.
        hasContentType = hasContentType || strcasecmp(name.c_str(), "Content-Type") == 0;
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    // A name with nothing after the colon removes a header libcurl would add itself; otherwise the
    // body would be labelled as form data that the caller never declared.
    if (!hasContentType && !request.body.empty())
        headers = curl_slist_append(headers, "Content-Type:");
    // Takes ownership once the list is complete, since the first append creates its head. libcurl
    // does not copy the list, so it must outlast the transfer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &countHeaders);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &checkCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    // Progress calls are off by default, and without them checkCancelled would never run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    exchange.code = curl_easy_perform(handle);
    // Read after a failure too, as that is when certificateProblem needs it.
    curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &exchange.certificateCheck);
    if (exchange.code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        exchange.response.status = static_cast<int>(status);
        // No HTTP status means no HTTP answer, although libcurl saw no error; outcomeOf then
        // reports badServerResponse.
        if (status == 0)
            exchange.code = CURLE_WEIRD_SERVER_REPLY;
        char* redirect = nullptr;
        // The text belongs to the handle, so it is copied before the handle is cleaned up. It is
        // null when the answer is no redirect.
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
            exchange.response.redirect = redirect;
    }
}

// Why the server's certificate was refused, in the words of the error's sentence.
std::string certificateProblem(const Exchange& exchange) {
    // Each phrase follows a colon in the error's sentence, which adds the full stop, so it has
    // neither a capital nor an end mark.
    switch (exchange.certificateCheck) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "its certificate has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "its certificate is not valid yet";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return "its certificate was not issued by a trusted authority";
    // OpenSSL can give these verdicts because checkNameInHandshake told it which name or address
    // to expect.
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "its certificate is not for this server's name";
    default:
        return std::string("its certificate was refused (") +
               X509_verify_cert_error_string(exchange.certificateCheck) + ")";
    }
}

// Null means success. The order matters: cancellation and the size limits show up in libcurl as
// general codes, so the reasons recorded in the exchange are consulted before kindOf.
std::exception_ptr outcomeOf(const Exchange& exchange) {
    if (exchange.code == CURLE_OK)
        return nullptr;
    // Both are tested, so a transfer that failed for another reason just before the cancellation
    // keeps its own error.
    if (exchange.code == CURLE_ABORTED_BY_CALLBACK && exchange.cancelled)
        return std::make_exception_ptr(CancellationError{});
    if (exchange.tooLarge)
        return std::make_exception_ptr(*exchange.tooLarge);
    if (exchange.code == CURLE_PEER_FAILED_VERIFICATION)
        return std::make_exception_ptr(HTTPTransportError(HTTPTransportError::Kind::secureConnectionFailed,
                                                          certificateProblem(exchange)));
    return std::make_exception_ptr(HTTPTransportError(kindOf(exchange.code)));
}

// Runs the exchange on a thread of its own and completes on the caller's executor. A cancelled caller
// resumes at once; the thread then aborts its transfer at libcurl's next progress call and ends alone.
template <class Token> auto performOffLoop(std::shared_ptr<Exchange> exchange, Token&& token) {
    return asio::async_initiate<Token, void(std::exception_ptr)>(
        [exchange](auto handler) mutable {
            using Handler = decltype(handler);
            using Tracked = std::decay_t<decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                                                               asio::execution::outstanding_work.tracked))>;
            // Shared by the worker and the cancellation handler, which may both try to resume the
            // caller. handler and work are both set until finish takes them together.
            struct Completion {
                std::mutex mutex;
                std::optional<Handler> handler;
                std::optional<Tracked> work; // keeps the caller's loop from running dry until it is resumed

                explicit Completion(Handler h) : handler(std::move(h)) {
                    // Asks the stored handler for its executor, because h has already been moved
                    // from.
                    work.emplace(asio::prefer(asio::get_associated_executor(*handler),
                                              asio::execution::outstanding_work.tracked));
                }

                // The first caller resumes the waiter; later ones find nothing to resume.
                void finish(std::exception_ptr error) {
                    // Moved out under the lock but used after it is released, so the caller's code
                    // never runs while the mutex is held.
                    std::optional<Handler> taken;
                    std::optional<Tracked> home;
                    {
                        std::lock_guard lock(mutex);
                        if (!handler)
                            return;
                        taken.emplace(std::move(*handler));
                        handler.reset();
                        home.emplace(std::move(*work));
                        work.reset();
                    }
                    auto resume = [handler = std::move(*taken)](std::exception_ptr error) mutable {
                        // Clearing the slot drops the cancellation handler before the caller goes
                        // on, so a later cancellation cannot reach this finished exchange. It is
                        // done here, on the caller's executor, and not in finish, which may run on
                        // the worker thread.
                        auto slot = asio::get_associated_cancellation_slot(handler);
                        if (slot.is_connected())
                            slot.clear();
                        std::move(handler)(error);
                    };
                    detail::handOver(std::move(*home), std::move(resume), error);
                }
            };
            // Fetched before the next line moves the handler away.
            auto slot = asio::get_associated_cancellation_slot(handler);
            auto completion = std::make_shared<Completion>(std::move(handler));
            // The completion owns the handler, so the slot holds it only weakly; a strong
            // reference could make the two keep each other alive.
            if (slot.is_connected())
                slot.assign(
                    [exchange, weak = std::weak_ptr<Completion>(completion)](asio::cancellation_type) {
                        // Set before the caller is resumed, so the worker is told to stop even if
                        // it has already lost the race to finish.
                        exchange->cancelled = true;
                        if (auto waiting = weak.lock())
                            waiting->finish(std::make_exception_ptr(CancellationError{}));
                    });
            // Nobody joins the thread: its two shared pointers keep alive what it uses. After a
            // cancellation its own call to finish finds no handler and does nothing.
            std::thread([exchange, completion] {
                perform(*exchange);
                completion->finish(outcomeOf(*exchange));
            }).detach();
        },
        token);
}

// The host name's addresses as libcurl takes them in place of its own lookup ("host:port:address,address").
// libcurl's own lookup would hold the request past its time-out, waiting for its resolver thread to end;
// ours is abandoned when the time-out fires.
asio::awaitable<std::string> resolvedAddresses(const HTTPAddress::Parts& address,
                                               std::chrono::milliseconds timeout,
                                               const NameResolver& resolver) {
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor, timeout);
    // The first to end cancels the other. order[0] tells which that was: 0 for the lookup, 1 for
    // the timer.
    auto [order, lookupError, endpoints, timerError] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, lookUpName(address.host, address.port, resolver), asio::deferred),
            timer.async_wait(asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    if (order[0] == 1) {
        if (timerError) // stopped by the caller's cancellation, not by the time-out
            throw CancellationError{};
        throw HTTPTransportError(HTTPTransportError::Kind::timedOut);
    }
    // A failed lookup gets the same kind that kindOf gives for libcurl's own unresolved host.
    if (lookupError) {
        if (isCancellation(lookupError))
            throw CancellationError{};
        throw HTTPTransportError(HTTPTransportError::Kind::notConnected);
    }
    std::string entry = address.host + ":" + std::to_string(address.port) + ":";
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        const auto& ip = endpoints[i].address();
        entry += i == 0 ? "" : ",";
        entry += ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string();
    }
    co_return entry;
}

// RFC 9110's token: what a method and a header name must be, so neither can end its line or start another.
bool isToken(std::string_view text) {
    // Spelled out as ASCII ranges because isalnum depends on the locale. "PATCH" passes; "GET /"
    // fails on its blank, and an empty text fails too.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// Refuses, before anything is looked up or sent, a request that would not go out as the caller built it.
void checkSendable(const HTTPRequest& request, const CurlHTTPTransport::Options& options) {
    // Throws each time it is called, so the first failed check ends the function.
    const auto refuse = [](const std::string& why) {
        throw HTTPTransportError(HTTPTransportError::Kind::refusedBeforeSending, why);
    };
    if (!HTTPAddress::isAllowedEndpoint(request.url, options.allowLoopbackHTTP))
        refuse("only https addresses are allowed");
    if (!isToken(request.method))
        refuse("its method is not an HTTP token");
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name))
            refuse("a header name is not an HTTP token");
        // The length 3 is needed for the zero byte to be searched for: without it the view would
        // end before that byte. A zero byte would cut the value short at c_str() in perform.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            refuse("a header value holds a line break");
    }
}

} // namespace

CurlHTTPTransport::CurlHTTPTransport() : CurlHTTPTransport(Options{}) {}

CurlHTTPTransport::CurlHTTPTransport(Options options) : options_(std::move(options)) {
    initialiseCurlOnce();
}

// Takes the request by value so that it lives in the coroutine's frame across suspensions. An
// awaitable starts only when awaited, so even a refusal from checkSendable reaches the caller at
// co_await.
asio::awaitable<HTTPResponse> CurlHTTPTransport::send(HTTPRequest request) {
    checkSendable(request, options_);
    auto exchange = std::make_shared<Exchange>();
    auto started = std::chrono::steady_clock::now();
    // Dereferenced without a test because checkSendable accepts only a URL that this same parse
    // accepts.
    auto address = *HTTPAddress::parse(request.url);
    std::string_view host = address.host;
    // make_address and OpenSSL want the bare address: "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    boost::system::error_code notAnAddress;
    asio::ip::make_address(host, notAnAddress);
    exchange->host = host;
    exchange->hostIsAddress = !notAnAddress;
    // An address literal needs no lookup; its entry stays empty and perform then sets no
    // CURLOPT_RESOLVE.
    if (!exchange->hostIsAddress)
        exchange->resolvedAddresses =
            co_await resolvedAddresses(address, request.timeout, options_.nameResolver);
    // The lookup took part of the request's time.
    auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // With 60000 ms allowed and 1500 spent, 58500 remain. With 100 allowed and 120 spent, the
    // result is 1 and not -20; 0 would switch libcurl's limit off.
    request.timeout = std::max(request.timeout - spent, std::chrono::milliseconds(1));
    exchange->request = std::move(request);
    exchange->options = options_;
    // Everything in the exchange has to be set before this starts the thread. It throws on failure
    // or cancellation, so the line below runs only when the worker has finished with the response.
    co_await performOffLoop(exchange, asio::use_awaitable);
    co_return std::move(exchange->response);
}

} // namespace tolmo
