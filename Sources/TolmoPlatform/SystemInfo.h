#pragma once

// What the running system says about itself, for the environment report at the head of every log.

#include <cstdint>
#include <string>
#include <string_view>

namespace tolmo::SystemInfo {

// The system's name and version from /etc/os-release (or /usr/lib/os-release): "Debian GNU/Linux 12
// (bookworm)"; the kernel's name and release when neither can be read.
std::string operatingSystem();
// The name and version an os-release text gives: PRETTY_NAME, else NAME and VERSION (or VERSION_ID);
// empty when it gives neither.
std::string operatingSystem(std::string_view osRelease);

// The machine from uname: "x86_64", "aarch64".
std::string architecture();
int processorCount();
std::uint64_t physicalMemory();

// The locale of the environment (LC_ALL, LC_MESSAGES, LANG) without codeset or modifier: "en_GB"; "C"
// when none is set.
std::string localeIdentifier();
// The time zone's identifier ("Europe/Berlin") from TZ, /etc/timezone or the /etc/localtime link; "UTC"
// when none says.
std::string timeZoneIdentifier();

} // namespace tolmo::SystemInfo
