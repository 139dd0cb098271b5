/*
 * Writes log entries as text lines to dated files, on a thread of its own. A line logged through
 * the process slot waits there until a file is installed, then goes to that file's queue; the
 * writer thread takes lines off one at a time, works out the local date and appends the text. When
 * the day changes or the file is full, it chooses the next file by reading the folder's file names
 * back, then deletes the oldest beyond the retained count. The queue and the current path, which
 * callers share with that thread, have a mutex each.
 */
#include "TolmoCommon/LogFile.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/DescriptorIO.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShared/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace tolmo {
namespace {

constexpr std::string_view namePrefix = "tolmo-";
constexpr std::string_view nameSuffix = ".log";

// The log file's own messages go to the system log only, so a failing log file never writes about itself.
const Log& ownLog() {
    static const Log log{"LogFile", Log::Destination::unifiedLogOnly()};
    return log;
}

struct LocalDate {
    std::string day;   // 20261224
    std::string stamp; // 2026-12-24 16:12:12.345
};

// Adds the zone's offset first and splits afterwards, so the day is the local one: 23:30 UTC on 24
// December with an offset of 3600 seconds gives 20261225 and 00:30. Rounding down, not towards
// zero, keeps dates before 1970 on the right day.
LocalDate localDate(LogFile::Date date, const LogFile::TimeZone& timeZone) {
    auto local = floor<milliseconds>(date + timeZone(date));
    auto midnight = floor<days>(local);
    year_month_day ymd{midnight};
    hh_mm_ss time{local - midnight};
    int year = int(ymd.year());
    unsigned month = unsigned(ymd.month()), day = unsigned(ymd.day());
    char dayText[16], stamp[40];
    std::snprintf(dayText, sizeof dayText, "%04d%02u%02u", year, month, day);
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02d:%02d:%02d.%03d", year, month, day,
                  int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count()),
                  int(time.subseconds().count()));
    return {dayText, stamp};
}

std::string_view tag(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return "DBG";
    case LogLevel::info: return "INF";
    // Notices look like infos in the file.
    case LogLevel::notice: return "INF";
    case LogLevel::warning: return "WRN";
    case LogLevel::error: return "ERR";
    case LogLevel::fault: return "FTL";
    }
    return "ERR";
}

// One entry is one line: carriage returns and line feeds become the two characters \r and \n.
std::string line(const LogFile::Entry& entry, const std::string& stamp) {
    std::string text;
    // The 9 is the fixed part: two characters before the tag, three of tag, two after it, one
    // space and the line feed. Escaped line breaks can still make the text grow.
    text.reserve(stamp.size() + entry.category.size() + entry.text.size() + 9);
    text.append(stamp).append(" [").append(tag(entry.level)).append("] ").append(entry.category).append(" ");
    for (char c : entry.text) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else text += c;
    }
    text += '\n';
    return text;
}

// A log file's name read back: "tolmo-" day [ "_" number ] ".log". A rest after "_" that is not a
// decimal number counts for retention but is never a number of its day.
struct LogFileName {
    std::string day;
    std::optional<std::uint64_t> number;
    std::string name;

    static std::optional<LogFileName> read(const std::string& name) {
        if (!name.starts_with(namePrefix) || !name.ends_with(nameSuffix) ||
            name.size() < namePrefix.size() + nameSuffix.size())
            return std::nullopt;
        std::string_view stem(name);
        stem = stem.substr(namePrefix.size(), stem.size() - namePrefix.size() - nameSuffix.size());
        auto underscore = stem.find('_');
        // A name without "_" is the day's first file, number 0.
        if (underscore == std::string_view::npos) return LogFileName{std::string(stem), 0, name};
        std::string_view rest = stem.substr(underscore + 1);
        std::uint64_t number = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        // The whole rest must be digits that fit: "007" gives 7, while "12x", an empty rest or an
        // overflowing number gives none.
        bool isNumber = !rest.empty() && error == std::errc() && end == rest.data() + rest.size();
        return LogFileName{std::string(stem.substr(0, underscore)), isNumber ? std::optional(number) : std::nullopt,
                           name};
    }

    // Oldest first: by day, then by number (so "_1000" follows "_999"), names without a number last.
    friend bool operator<(const LogFileName& a, const LogFileName& b) {
        // Comparing the missing-number flag before the number puts numbered names first; an empty
        // optional alone would sort before 0.
        return std::forward_as_tuple(a.day, !a.number, a.number, a.name) <
               std::forward_as_tuple(b.day, !b.number, b.number, b.name);
    }
};

std::vector<LogFileName> logFiles(const fs::path& folder) {
    std::vector<LogFileName> files;
    std::error_code error;
    // A folder that can't be read gives an empty list, and an error on the way ends the list with
    // the names found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (auto name = LogFileName::read(it->path().filename().string())) files.push_back(std::move(*name));
    std::sort(files.begin(), files.end());
    return files;
}

fs::path fileFor(const fs::path& folder, const std::string& day, std::uint64_t number) {
    if (number == 0) return folder / (std::string(namePrefix) + day + std::string(nameSuffix));
    char suffix[32];
    // Three digits at least: 3 gives "_003", 1000 gives "_1000".
    std::snprintf(suffix, sizeof suffix, "_%03llu", static_cast<unsigned long long>(number));
    return folder / (std::string(namePrefix) + day + suffix + std::string(nameSuffix));
}

// The day's highest-numbered file while it is below the maximum size, else the one after it. The file
// found is taken by its own name: one written as "_10" rather than "_010" is still that day's tenth file,
// and asking for the size of a name that doesn't exist would stop the log for the rest of the day.
fs::path nextFile(const fs::path& folder, const std::string& day) {
    const LogFileName* highest = nullptr;
    std::vector<LogFileName> files = logFiles(folder);
    // The pointer refers into the vector, which must stay unchanged while it is used. With equal
    // numbers the later name in sort order wins, so "_10" is taken over "_010".
    for (const LogFileName& file : files)
        if (file.day == day && file.number && (!highest || *file.number >= *highest->number)) highest = &file;
    if (!highest) return fileFor(folder, day, 0);
    fs::path candidate = folder / highest->name;
    // Throws when the size can't be read; both callers catch it. With "_002" as the highest, a
    // full file leads to "_003".
    if (fs::file_size(candidate) < LogFile::maximumFileSize) return candidate;
    return fileFor(folder, day, *highest->number + 1);
}

void removeOldFiles(const fs::path& folder) {
    std::vector<LogFileName> files = logFiles(folder);
    if (files.size() <= LogFile::retainedFileCount) return;
    // The list is sorted oldest first, so the surplus is at its front: of 16 files the first two
    // go. The check above keeps the subtraction from wrapping.
    for (std::size_t i = 0; i < files.size() - LogFile::retainedFileCount; ++i) {
        fs::path old = folder / files[i].name;
        std::error_code error;
        // A file that is already gone gives false without an error and is not reported.
        if (!fs::remove(old, error) && error)
            ownLog().warning(LogMessage::failure(
                "old log file not removed: ", fs::filesystem_error("the log file could not be removed", old, error)));
    }
}

[[noreturn]] void throwSystemError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

} // namespace

// The serial queue of one log file, with the state of the open file, which only its thread touches.
struct LogFile::Writer {
    explicit Writer(LogFile& file) : file(file), thread([this] { run(); }) {}

    // The thread writes what is still pending before it returns, so the handle may be closed only
    // after the join.
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
        if (handle >= 0) ::close(handle);
    }

    void enqueue(Entry entry) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(entry));
            ++queued;
        }
        // Writer thread and draining callers wait on the same condition, so waking just one could
        // wake the wrong one.
        wake.notify_all();
    }

    void drain() {
        // On its own thread the wait would never end, as nobody else could write the lines.
        if (std::this_thread::get_id() == thread.get_id()) return;
        std::unique_lock lock(mutex);
        // Fixes the goal at the call: with 5 queued and 3 written it waits for two more, however
        // many lines arrive meanwhile.
        std::uint64_t target = queued;
        wake.wait(lock, [&] { return written >= target; });
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !pending.empty(); });
            if (pending.empty()) return; // stopping, and every line is written
            Entry entry = std::move(pending.front());
            pending.pop_front();
            // Unlocked during the write, so callers can queue lines while the disk is busy.
            lock.unlock();
            writeLine(entry);
            lock.lock();
            // Counts lost lines too; otherwise a drain after a failure would wait forever.
            ++written;
            wake.notify_all();
        }
    }

    void writeLine(const Entry& entry) {
        LocalDate date = localDate(entry.date, file.timeZone_);
        std::string bytes = line(entry, date.stamp);
        // The day is that of the entry, not of the moment of writing. Size is checked before the
        // line is added, so the line that crosses the limit still goes whole into the old file.
        if (handle < 0 || day != date.day || size >= maximumFileSize) reopen(date.day);
        if (handle < 0) return; // told once when reopening failed; this line is lost
        try {
            writeAll(bytes);
            size += bytes.size();
            reportedFailure = false;
        } catch (const std::exception& error) {
            report(date.day, error);
            ::close(handle);
            handle = -1; // the next line reopens
        }
    }

    void writeAll(std::string_view bytes) {
        if (!tolmo::writeAll(handle, bytes)) throwSystemError("the log file could not be written");
    }

    void reopen(const std::string& newDay) {
        if (handle >= 0) ::close(handle);
        handle = -1;
        try {
            DataFolder::createPrivateDirectories(file.folder_);
            fs::path path = nextFile(file.folder_, newDay);
            // An existing file is continued at its end; the mode applies only when the file is
            // created.
            int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (opened < 0) throwSystemError("the log file could not be opened");
            // The file may already hold lines from an earlier run, and these count towards the
            // maximum size.
            off_t end = ::lseek(opened, 0, SEEK_END);
            if (end < 0) {
                // Closing may change errno, which the exception is built from.
                int saved = errno;
                ::close(opened);
                errno = saved;
                throwSystemError("the end of the log file could not be found");
            }
            // Set only once nothing above can fail any more, so a failed attempt leaves no handle
            // and the next line tries again.
            handle = opened;
            size = std::uintmax_t(end);
            day = newDay;
            std::lock_guard lock(file.currentMutex_);
            file.current_ = path;
        } catch (const std::exception& error) {
            report(newDay, error);
            return;
        }
        // Runs after the new file exists, so that it counts among those retained.
        removeOldFiles(file.folder_);
    }

    // One message per run of failures; a line written again allows the next.
    void report(const std::string& failedDay, const std::exception& error) {
        if (reportedFailure) return;
        reportedFailure = true;
        ownLog().error(LogMessage::failure({"log file of ", logPublic(failedDay), " not written: "}, error));
    }

    LogFile& file;

    // Guards the queue, both counters and the stop flag; the fields of the open file need no lock.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> pending;
    std::uint64_t queued = 0;
    std::uint64_t written = 0;
    bool stopping = false;

    int handle = -1;
    std::string day;
    std::uintmax_t size = 0;
    bool reportedFailure = false;

    std::thread thread; // last, so it starts after everything it uses
};

// The writer's thread uses the other members through the reference, so the writer must stay the
// last member: built after them and destroyed, with its thread joined, before them.
LogFile::LogFile(fs::path folder, Clock now, TimeZone timeZone)
    : folder_(std::move(folder)), now_(std::move(now)), timeZone_(std::move(timeZone)),
      writer_(std::make_unique<Writer>(*this)) {}

LogFile::~LogFile() = default;

std::optional<fs::path> LogFile::currentFile() const {
    {
        std::lock_guard lock(currentMutex_);
        // Once a file has been opened its path stays the answer, even if a later reopening fails.
        if (current_) return current_;
    }
    try {
        return nextFile(folder_, localDate(now_(), timeZone_).day);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void LogFile::write(Entry entry) { writer_->enqueue(std::move(entry)); }

void LogFile::drain() { writer_->drain(); }

fs::path LogFile::standardFolder() {
    return DataFolder::xdgBase("XDG_STATE_HOME", ".local/state") / AppIdentity::bundleIdentifier / "logs";
}

LogFile::Date LogFile::systemNow() { return system_clock::now(); }

LogFile::TimeZone LogFile::localTimeZone() {
    return [](Date date) {
        std::time_t time = system_clock::to_time_t(date);
        std::tm local{};
        // The offset is the one in effect at that date, summer time included; a date that can't be
        // converted counts as UTC.
        return localtime_r(&time, &local) ? seconds(local.tm_gmtoff) : seconds(0);
    };
}

LogFile::TimeZone LogFile::fixedOffset(seconds offset) {
    return [offset](Date) { return offset; };
}

LogFile::Slot& LogFile::processSlot() {
    // Never destroyed, so logging from other static destructors stays safe.
    static Slot* slot = new Slot(systemNow);
    return *slot;
}

void LogFile::install(std::shared_ptr<LogFile> file) { processSlot().install(std::move(file)); }

void LogFile::drainInstalled() { processSlot().drain(); }

LogFile::Slot::Slot(Clock now) : now_(std::move(now)) {}

void LogFile::Slot::append(LogLevel level, std::string category, std::string text) {
    // Held while the line is passed on, so lines keep their order even during an installation;
    // passing on only queues, so the lock is short.
    std::lock_guard lock(mutex_);
    if (file_) {
        file_->write({file_->now(), level, std::move(category), std::move(text)});
        return;
    }
    waiting_.push_back({now_(), level, std::move(category), std::move(text)});
    // The 1001st line pushes out the oldest, leaving 1000 waiting and one counted as dropped.
    if (waiting_.size() > bufferLimit) {
        waiting_.pop_front();
        ++dropped_;
    }
}

void LogFile::Slot::install(std::shared_ptr<LogFile> file) {
    std::lock_guard lock(mutex_);
    if (file_ || !file) return;
    if (dropped_ > 0)
        file->write({now_(), LogLevel::warning, "LogFile",
                     std::to_string(dropped_) + " lines logged before the log file was installed were dropped"});
    // Buffered lines keep the date of their logging. The file becomes visible to new lines only
    // after these are queued, so none overtakes them.
    for (Entry& entry : waiting_) file->write(std::move(entry));
    file_ = std::move(file);
    waiting_.clear();
    dropped_ = 0;
}

void LogFile::Slot::drain() {
    std::shared_ptr<LogFile> file;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the wait happens without the lock; logging goes on meanwhile and the file
        // stays alive.
        file = file_;
    }
    if (file) file->drain();
}

} // namespace tolmo
