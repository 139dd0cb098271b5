#pragma once

#include "TolmoCommon/Log.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tolmo {

// What is known of a previous run that did not end cleanly.
struct UncleanSession {
    // When that run claimed the marker; absent when it can't be read.
    std::optional<std::chrono::system_clock::time_point> startedAt;
    // The log file it wrote; absent when the marker held none or couldn't be read. Read back from a file,
    // so it is only a claim: check it before using it.
    std::optional<std::filesystem::path> logFile;

    bool operator==(const UncleanSession&) const = default;
};

// A file in the data folder that exists while a session runs: left behind, it tells the next start that
// the previous run crashed or was killed. It holds the path of that run's log file (nothing else, no line
// feed; empty without a log file) and its modification date is the moment the run began. Nothing here
// throws: every failure is logged as a warning.
class SessionMarker {
public:
    static constexpr std::string_view fileName = "session.running";

    explicit SessionMarker(const std::filesystem::path& folder, Log log = Log{"SessionMarker"});

    const std::filesystem::path& url() const { return url_; }

    // Reads what the previous run left (absent after a clean end or on the first run), then writes this
    // run's marker over it.
    std::optional<UncleanSession> claim(const std::optional<std::filesystem::path>& logFile) const;
    // Removes the marker: once, at a clean end. A marker already gone is normal.
    void release() const;
    // The first step of claim.
    std::optional<UncleanSession> read() const;

private:
    std::filesystem::path url_;
    Log log_;
};

} // namespace tolmo
