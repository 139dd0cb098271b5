#pragma once

#include "TolmoCommon/LogLevel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tolmo {

// The application's own text log: one file per day, a further file of the day once one reaches 10 MiB,
// the 14 newest files kept. Lines are written in call order on a thread of the log file's own, so logging
// never waits for the disk. Files are 0600 in a 0700 folder.
class LogFile {
public:
    using Date = std::chrono::system_clock::time_point;
    using Clock = std::function<Date()>;
    // The offset from UTC in effect at a moment; dates in names and lines are read in it (Gregorian).
    using TimeZone = std::function<std::chrono::seconds(Date)>;

    struct Entry {
        Date date;
        LogLevel level = LogLevel::info;
        std::string category;
        std::string text;
    };

    class Slot;

    static constexpr std::uintmax_t maximumFileSize = 10'485'760;
    static constexpr std::size_t retainedFileCount = 14;

    // Touches no file: the folder and the first file are made with the first line.
    LogFile(std::filesystem::path folder, Clock now, TimeZone timeZone);
    // Writes every line queued so far first.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    Date now() const { return now_(); }

    // The file now written; before the first line, the one a line dated now would go to; absent when that
    // can't be worked out.
    std::optional<std::filesystem::path> currentFile() const;

    // Queues one line and returns at once.
    void write(Entry entry);
    // Waits until every line queued before the call is written. Does nothing on the log file's own thread.
    void drain();

    // $XDG_STATE_HOME (default ~/.local/state)/<identifier>/logs. Throws when there is no home folder.
    static std::filesystem::path standardFolder();
    static Date systemNow();
    // The system's local time zone, read afresh for each date.
    static TimeZone localTimeZone();
    static TimeZone fixedOffset(std::chrono::seconds offset);

    // The process-wide slot every Log writes to by default.
    static Slot& processSlot();
    static void install(std::shared_ptr<LogFile> file);
    static void drainInstalled();

private:
    struct Writer;

    std::filesystem::path folder_;
    Clock now_;
    TimeZone timeZone_;
    mutable std::mutex currentMutex_;
    std::optional<std::filesystem::path> current_;
    std::unique_ptr<Writer> writer_;
};

// Holds up to 1000 lines until a log file is installed, then hands every line to it. Lines pushed out
// of the full buffer are counted, and the count is written first when a file is installed.
class LogFile::Slot {
public:
    static constexpr std::size_t bufferLimit = 1000;

    explicit Slot(Clock now);

    void append(LogLevel level, std::string category, std::string text);
    // The first file installed stays; later ones change nothing.
    void install(std::shared_ptr<LogFile> file);
    // Waits for the installed file's drain; returns at once without one.
    void drain();

private:
    Clock now_;
    std::mutex mutex_;
    std::shared_ptr<LogFile> file_;
    std::deque<Entry> waiting_;
    std::size_t dropped_ = 0;
};

} // namespace tolmo
