/*
 * Keeps a marker file whose presence at start means that the previous session did not end cleanly.
 * claim() first reads what is there and then overwrites it with this run's log path; release()
 * unlinks it at a clean end. The file helpers report failures by throwing, and the public methods
 * catch or build those errors and log them as warnings, so a marker that can't be used does not
 * stop the caller.
 */
#include "TolmoCommon/SessionMarker.h"

#include "TolmoPlatform/DescriptorIO.h"
#include "TolmoShared/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolmo {
namespace {

class MarkerNotUTF8 final : public Error {
public:
    MarkerNotUTF8() : Error("The session marker is not UTF-8 text.") {}
    std::string typeName() const override { return "TextEncodingError"; }
};

// Decodes each sequence and checks its code point, not just the byte pattern. Empty text passes.
bool isUTF8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        auto byte = static_cast<unsigned char>(text[index]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that can't start one,
        // such as a stray continuation byte.
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || index + length > text.size())
            return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
        // AC starts as 0x2, becomes 0x82, then 0x20AC.
        std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t next = 1; next < length; ++next) {
            auto continuation = static_cast<unsigned char>(text[index + next]);
            if ((continuation >> 6) != 0x2)
                return false;
            code = (code << 6) | (continuation & 0x3F);
        }
        // A code that fits a shorter form is refused: C0 AF decodes to 0x2F, below 0x80.
        // Surrogates and codes past 0x10FFFF are refused below.
        bool overlong =
            (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

// Reads errno, so call it before anything else can change it.
std::system_error systemError(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::string readText(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemError("the session marker can't be opened");
    std::optional<std::string> text = readToEnd(fd);
    if (!text) {
        // Built before close(), which may overwrite errno.
        auto error = systemError("the session marker can't be read");
        ::close(fd);
        throw error;
    }
    ::close(fd);
    if (!isUTF8(*text))
        throw MarkerNotUTF8();
    return std::move(*text);
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    // The mode counts only when the file is created; an existing marker keeps its permissions.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw systemError("the session marker can't be opened for writing");
    if (!writeAll(fd, text)) {
        auto error = systemError("the session marker can't be written");
        ::close(fd);
        throw error;
    }
    // close() can report a write error that surfaced late.
    if (::close(fd) != 0)
        throw systemError("the session marker can't be written");
}

} // namespace

SessionMarker::SessionMarker(const std::filesystem::path& folder, Log log)
    : url_(folder / fileName), log_(std::move(log)) {}

std::optional<UncleanSession> SessionMarker::read() const {
    struct stat info {};
    bool examined = ::stat(url_.c_str(), &info) == 0;
    // Only a missing file or folder means a clean end. After any other stat failure a session is
    // still returned, without a start time.
    if (!examined && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    UncleanSession session;
    if (examined) {
        session.startedAt = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    }
    try {
        std::string text = readText(url_);
        if (!text.empty())
            session.logFile = std::filesystem::path(text);
    } catch (const std::exception& error) {
        log_.warning(LogMessage::failure("session marker not read: ", error));
    }
    return session;
}

std::optional<UncleanSession>
SessionMarker::claim(const std::optional<std::filesystem::path>& logFile) const {
    // Must come before the write, which truncates the old path and renews the modification date
    // that read() takes as the start.
    auto previous = read();
    try {
        writeText(url_, logFile ? logFile->string() : std::string());
    } catch (const std::exception& error) {
        log_.warning(LogMessage::failure("session marker not written: ", error));
    }
    return previous;
}

void SessionMarker::release() const {
    if (::unlink(url_.c_str()) == 0 || errno == ENOENT)
        return;
    auto error = systemError("the session marker can't be removed");
    log_.warning(LogMessage::failure("session marker not removed: ", error));
}

} // namespace tolmo
