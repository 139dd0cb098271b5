/*
 * Gathers facts about the host from os-release files, uname, sysconf, environment variables and
 * time zone files. The queries try their sources in a fixed order and end in a plain fallback,
 * such as "Linux", "unknown" or "UTC", instead of an error. No result is cached, so a call asks
 * the system again.
 */
#include "TolmoPlatform/SystemInfo.h"

#include "TolmoPlatform/DescriptorIO.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace tolmo::SystemInfo {
namespace {

// One os-release value: quotes removed, backslash escapes inside double quotes resolved.
std::string unquote(std::string_view value) {
    // The size test keeps a lone quote from serving as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        char quote = value.front();
        value = value.substr(1, value.size() - 2);
        if (quote == '\'')
            return std::string(value);
        std::string text;
        for (std::size_t index = 0; index < value.size(); ++index) {
            // The character after a backslash is taken as it stands, so a\$b becomes a$b; a
            // backslash at the very end is kept.
            if (value[index] == '\\' && index + 1 < value.size())
                ++index;
            text += value[index];
        }
        return text;
    }
    return std::string(value);
}

// A file that can't be opened or read gives an empty string, so callers treat it like an empty
// file and try their next source.
std::string readFile(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    auto text = readToEnd(fd);
    ::close(fd);
    return text.value_or(std::string());
}

std::string zoneAfterZoneinfo(const std::string& path) {
    auto at = path.find("zoneinfo/");
    // 9 is the length of "zoneinfo/": /usr/share/zoneinfo/Europe/Berlin gives Europe/Berlin.
    return at == std::string::npos ? std::string() : path.substr(at + 9);
}

} // namespace

std::string operatingSystem(std::string_view osRelease) {
    std::map<std::string, std::string, std::less<>> values;
    std::istringstream lines{std::string(osRelease)};
    for (std::string line; std::getline(lines, line);) {
        auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        // Split at the first equals sign, so a value may contain more of them; a repeated key
        // keeps its last value.
        values[line.substr(0, equals)] = unquote(line.substr(equals + 1));
    }
    auto value = [&](std::string_view key) {
        auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    if (auto pretty = value("PRETTY_NAME"); !pretty.empty())
        return pretty;
    std::string name = value("NAME");
    std::string version = value("VERSION").empty() ? value("VERSION_ID") : value("VERSION");
    if (name.empty())
        return version;
    return version.empty() ? name : name + " " + version;
}

std::string operatingSystem() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        // A readable file that names no system also leads on to the next path and finally to
        // uname.
        if (auto text = operatingSystem(readFile(path)); !text.empty())
            return text;
    }
    utsname names{};
    if (::uname(&names) != 0)
        return "Linux";
    return std::string(names.sysname) + " " + names.release;
}

std::string architecture() {
    utsname names{};
    if (::uname(&names) != 0)
        return "unknown";
    return names.machine;
}

int processorCount() {
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

std::uint64_t physicalMemory() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Both factors are widened first, so the product is formed in 64 bits even where long has 32.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string localeIdentifier() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string text = value;
        // Cuts at the first dot or at sign: de_DE.UTF-8 gives de_DE, while .UTF-8 leaves nothing
        // and becomes "C".
        text = text.substr(0, text.find_first_of(".@"));
        return text.empty() ? "C" : text;
    }
    return "C";
}

std::string timeZoneIdentifier() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // A leading colon is dropped. CET-1CEST is returned as it stands, but an absolute path
        // without "zoneinfo/" says nothing usable and falls through to the files.
        std::string text = tz[0] == ':' ? tz + 1 : tz;
        if (auto zone = zoneAfterZoneinfo(text); !zone.empty())
            return zone;
        if (!text.empty() && text[0] != '/')
            return text;
    }
    std::string etc = readFile("/etc/timezone");
    etc = etc.substr(0, etc.find('\n'));
    if (!etc.empty())
        return etc;
    std::error_code error;
    // Reads only the link's own target; a regular file here is an error and leads to "UTC".
    auto target = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        if (auto zone = zoneAfterZoneinfo(target.string()); !zone.empty())
            return zone;
    }
    return "UTC";
}

} // namespace tolmo::SystemInfo
