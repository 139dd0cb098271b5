#include "TolmoGoogle/GoogleAccess.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/DescriptorIO.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolmo {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

const Log log{"GoogleAccess"};

// A client file is well under a kilobyte; anything past this is not one, and is not read whole.
constexpr std::size_t clientFileLimit = 64 * 1024;

// Only a regular file is read (a FIFO or a device could block the read or never end), and no more than the
// limit; errno says why nothing was read, EFBIG for a file past the limit.
std::optional<std::string> readFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &status) != 0) {
    } else if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    } else if (status.st_size > off_t(clientFileLimit)) {
        errno = EFBIG;
    } else {
        errno = 0;
        bytes = readToEnd(fd, clientFileLimit);
        if (!bytes && errno == 0)
            errno = EFBIG; // it grew while being read
    }
    int saved = errno;
    ::close(fd);
    errno = saved;
    return bytes;
}

[[noreturn]] void throwSystem(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Written aside (0600), flushed to disk, then moved over the target, so a crash leaves the old file or
// the new one and never a part. The staging file is made afresh (a leftover, or a link planted there, is
// removed first and never followed), so the secret goes into a file only we opened.
void writeAtomically(const fs::path& target, const std::string& bytes) {
    fs::path staging = target;
    staging += ".incoming";
    ::unlink(staging.c_str());
    int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throwSystem("cannot write the client file", staging);
    ::fchmod(fd, 0600);
    if (!writeAll(fd, bytes)) {
        int saved = errno;
        ::close(fd);
        ::unlink(staging.c_str());
        errno = saved;
        throwSystem("cannot write the client file", staging);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(staging.c_str());
        throwSystem("cannot write the client file", staging);
    }
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        int saved = errno;
        ::unlink(staging.c_str());
        errno = saved;
        throwSystem("cannot install the client file", target);
    }
    int folder = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

GoogleAccess::GoogleAccess(const asio::any_io_executor& executor, fs::path clientFile, TokenStore tokens,
                           std::shared_ptr<HTTPTransport> transport, WallClock now,
                           std::shared_ptr<Clock> clock, GoogleSignIn::Options options)
    : actor_(executor), executor_(executor), clientFile_(std::move(clientFile)), tokens_(std::move(tokens)),
      transport_(std::move(transport)), now_(std::move(now)), clock_(std::move(clock)), options_(options) {}

GoogleClient GoogleAccess::obtainClient() {
    if (client_)
        return *client_;
    auto bytes = readFile(clientFile_);
    if (!bytes)
        throw AccessError::clientMissing();
    client_ = GoogleClient::read(*bytes, options_.allowLoopbackHTTP);
    return *client_;
}

std::shared_ptr<AccessTokenProvider> GoogleAccess::tokenProvider(const GoogleClient& client) {
    if (!provider_)
        provider_ = std::make_shared<AccessTokenProvider>(executor_, client, tokens_, transport_, now_);
    return provider_;
}

asio::awaitable<bool> GoogleAccess::hasClient() {
    return actor_.run([this]() -> asio::awaitable<bool> {
        try {
            obtainClient();
            co_return true;
        } catch (const Error&) {
            co_return false;
        }
    });
}

asio::awaitable<void> GoogleAccess::install(fs::path chosenFile) {
    return actor_.run([this, chosenFile = std::move(chosenFile)]() -> asio::awaitable<void> {
        auto bytes = readFile(chosenFile);
        if (!bytes && errno == EFBIG)
            throw ClientReadError::notADesktopClient();
        if (!bytes)
            throwSystem("cannot read the chosen client file", chosenFile);
        GoogleClient client = GoogleClient::read(*bytes, options_.allowLoopbackHTTP);
        writeAtomically(clientFile_, *bytes);
        client_ = std::move(client);
        provider_.reset();
        log.info({"installed a new Google client file"});
        co_return;
    });
}

asio::awaitable<std::string> GoogleAccess::signIn(GoogleSignIn::OpenBrowser openBrowser) {
    return actor_.run([this, openBrowser = std::move(openBrowser)]() -> asio::awaitable<std::string> {
        GoogleClient client = obtainClient();
        GoogleSignIn signIn(client, transport_, now_, executor_, clock_, options_);
        GoogleTokens tokens = co_await signIn.run(openBrowser);
        if (!tokens.address || !tokens.refreshToken)
            throw SignInError::incompleteAnswer();
        tokens_.save(*tokens.refreshToken, *tokens.address);
        co_await tokenProvider(client)->remember(tokens, *tokens.address);
        log.info({"signed in ", logPrivate(*tokens.address)});
        co_return *tokens.address;
    });
}

asio::awaitable<std::string> GoogleAccess::accessToken(std::string address) {
    return actor_.run([this, address = std::move(address)]() -> asio::awaitable<std::string> {
        auto provider = tokenProvider(obtainClient());
        co_return co_await provider->accessToken(address);
    });
}

asio::awaitable<void> GoogleAccess::forget(std::string address) {
    return actor_.run([this, address = std::move(address)]() -> asio::awaitable<void> {
        tokens_.remove(address);
        co_return;
    });
}

} // namespace tolmo
