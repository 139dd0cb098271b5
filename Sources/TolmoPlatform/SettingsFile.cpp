/*
 * Reads and writes single keys of one JSON object kept in a file. A read loads the whole file
 * through Contents::load and converts one member; a change takes the mutex and then a lock on the
 * folder, loads the file again, edits the object and renames a new file into place. Contents::load
 * records file trouble as a state and a problem instead of throwing, so a read can report it and
 * find nothing, while change chooses by state whether to stop, set the file aside or go on. The
 * problem report runs with the mutex held, so it must not call back into the same SettingsFile.
 */
#include "TolmoPlatform/SettingsFile.h"

#include "TolmoPlatform/DescriptorIO.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShared/DataFolder.h"
#include "TolmoShared/Error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace tolmo {
namespace {

class CorruptSettingsFile final : public Error {
public:
    CorruptSettingsFile() : Error("The settings file does not hold a JSON object.") {}
    std::string typeName() const override { return "CorruptSettingsFile"; }
};

// The default argument reads errno at the moment of the call, so call this directly after the
// failed system call, before anything else can change errno.
std::system_error systemError(const char* what, int code = errno) {
    return std::system_error(code, std::generic_category(), what);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        // A failed open may be held here too: a negative value is not closed, and the caller tests
        // for it.
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Tells one state of a file on disk from the next, so a broken file's problem is told once, not per read.
struct Stamp {
    // When the file can't be opened only this field is set, so two failures in a row with the same
    // errno compare equal and count as one state.
    int statError = 0; // ENOENT for a missing file
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    // The inode's change time moves even when a tool sets the modification time back, so an edit
    // that keeps the size is still noticed.
    timespec changed{};

    bool operator==(const Stamp& other) const {
        return statError == other.statError && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }

    static Stamp of(const struct stat& info) {
        Stamp stamp;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        stamp.changed = info.st_ctim;
        return stamp;
    }
};

} // namespace

// One loaded state of the file. `object` stays an empty object unless the state is `object`, so
// value() can search it without asking for the state; `problem` is set only for `unreadable` and
// `corrupt`, as a missing file is no fault.
struct SettingsFile::Contents {
    enum class State { missing, object, unreadable, corrupt };
    State state = State::missing;
    Stamp stamp;
    json object = json::object();
    std::exception_ptr problem;

    static std::shared_ptr<Contents> load(const fs::path& path) {
        auto contents = std::make_shared<Contents>();
        Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.fd < 0) {
            contents->stamp.statError = errno;
            if (errno != ENOENT)
                contents->fail(State::unreadable, systemError("the settings file can't be opened"));
            return contents;
        }
        struct stat info {};
        if (::fstat(file.fd, &info) != 0) {
            contents->stamp.statError = errno;
            contents->fail(State::unreadable, systemError("the settings file can't be examined"));
            return contents;
        }
        // Taken from the open descriptor and not from the path, so it describes the very file
        // being read even if another process renames a new one into place meanwhile.
        contents->stamp = Stamp::of(info);
        std::optional<std::string> text = readToEnd(file.fd);
        if (!text) {
            contents->fail(State::unreadable, systemError("the settings file can't be read"));
            return contents;
        }
        // With exceptions turned off, bad syntax gives a discarded value. An empty file ends there
        // too, and valid JSON such as [1] fails the object test, so both count as corrupt.
        json parsed = json::parse(*text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            contents->fail(State::corrupt, CorruptSettingsFile());
            return contents;
        }
        contents->state = State::object;
        contents->object = std::move(parsed);
        return contents;
    }

    // The type is deduced so that the exception is copied whole; a std::exception parameter would
    // slice it and lose its message.
    template <class E> void fail(State failed, const E& error) {
        state = failed;
        problem = std::make_exception_ptr(error);
    }
};

namespace {

void report(const SettingsFile::ProblemReport& report, SettingsFile::Problem problem,
            std::exception_ptr error) {
    if (!report || !error)
        return;
    try {
        // An exception_ptr can't be looked into directly, so it is thrown and caught again to give
        // the callback a reference.
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        report(problem, failure);
    }
}

StoredValue storedValue(const json& value) {
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<std::int64_t>();
    // The parser yields unsigned for every integer without a minus sign, so a plain 5 arrives here
    // and becomes a signed 5. 9223372036854775808 is one above INT64_MAX and becomes
    // OtherStoredValue.
    case json::value_t::number_unsigned: {
        auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<std::int64_t>(number);
        return OtherStoredValue{};
    }
    case json::value_t::string:
        return value.get<std::string>();
    default:
        return OtherStoredValue{};
    }
}

void writeSettings(int fd, const std::string& text) {
    if (!writeAll(fd, text))
        throw systemError("the settings could not be written");
}

// Must stay the start of the mkostemp pattern below, or leftovers are not found. The leading dot
// keeps the settings file and its corrupt copy from matching.
constexpr std::string_view temporaryPrefix = ".defaults.json.";

// Temporary files of writers killed mid-way. Only called under the folder lock, when no writer is busy.
void removeStaleTemporaries(const fs::path& folder) {
    // Cleaning up is optional: a folder that can't be opened gives an empty loop and a file that
    // can't be removed stays, without stopping the write.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().starts_with(temporaryPrefix))
            fs::remove(entry.path(), ignored);
    }
}

// Writes `object` beside `path` and renames it into place, so the file is always the old whole or the new.
void replaceAtomically(const fs::path& path, int folderFd, const json& object) {
    // Text that is not valid UTF-8 gets replacement characters here; the default handler would
    // throw and the change would be lost.
    std::string text = object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // The temporary file sits in the same folder because rename is atomic only within one file
    // system. mkostemp writes the chosen name over the X's, so `pattern` is then the real path for
    // rename and unlink.
    std::string pattern = (path.parent_path() / (std::string(temporaryPrefix) + "XXXXXX")).string();
    Descriptor temporary(::mkostemp(pattern.data(), O_CLOEXEC)); // 0600
    if (temporary.fd < 0)
        throw systemError("no temporary settings file could be made");
    try {
        writeSettings(temporary.fd, text);
        // Flushed before the rename; otherwise a crash could leave the final name on a file whose
        // contents never reached the disk.
        if (::fsync(temporary.fd) != 0)
            throw systemError("the settings could not be flushed");
        if (::rename(pattern.c_str(), path.c_str()) != 0)
            throw systemError("the settings file could not be replaced");
    } catch (...) {
        ::unlink(pattern.c_str());
        throw;
    }
    ::fsync(folderFd); // makes the rename durable; a failure here leaves a correct file all the same
}

} // namespace

SettingsFile::SettingsFile(fs::path file, ProblemReport report)
    : path_(std::move(file)), report_(std::move(report)) {}

SettingsFile::~SettingsFile() = default;

fs::path SettingsFile::standardPath() {
    return DataFolder::xdgBase("XDG_CONFIG_HOME", ".config") / AppIdentity::bundleIdentifier / fileName;
}

std::shared_ptr<const SettingsFile::Contents> SettingsFile::current() const {
    std::lock_guard lock(mutex_);
    auto loaded = Contents::load(path_);
    if (!loaded->problem) {
        // A good or missing file clears the memory, so a fault that comes back later is told again
        // even with an equal stamp.
        lastProblem_.reset();
    } else if (!lastProblem_ || !(lastProblem_->stamp == loaded->stamp)) {
        // Told once per state of the file, not on every read.
        tolmo::report(report_, Problem::notRead, loaded->problem);
        lastProblem_ = loaded;
    }
    return loaded;
}

std::optional<StoredValue> SettingsFile::value(std::string_view key) const {
    auto contents = current();
    auto found = contents->object.find(key);
    if (found == contents->object.end())
        return std::nullopt;
    return storedValue(*found);
}

void SettingsFile::set(std::string_view key, StoredValue value) {
    // An early way out, so no lock is taken and no folder is created for a value that can't be
    // stored.
    if (std::holds_alternative<OtherStoredValue>(value))
        return;
    change(key, std::move(value));
}

void SettingsFile::remove(std::string_view key) {
    change(key, std::nullopt);
}

void SettingsFile::change(std::string_view key, std::optional<StoredValue> value) {
    std::lock_guard lock(mutex_);
    try {
        fs::path folder = path_.parent_path();
        DataFolder::createPrivateDirectories(folder);
        // The folder is locked rather than the file, because each write puts a new inode under the
        // file's name and a lock on the old one would not hold back a writer opening the new one.
        Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folderFd.fd < 0)
            throw systemError("the settings folder can't be opened");
        // Writers in other processes take turns with this one; the lock goes with the descriptor.
        while (::flock(folderFd.fd, LOCK_EX) != 0) {
            // A signal may interrupt the wait; only then is the lock tried again.
            if (errno != EINTR)
                throw systemError("the settings folder can't be locked");
        }
        removeStaleTemporaries(folder);

        // Loaded only once the lock is held, so the edit starts from the latest write of another
        // process and does not undo it.
        auto contents = Contents::load(path_);
        if (contents->state == Contents::State::unreadable) {
            // What it holds is unknown: replacing it could lose every other setting.
            tolmo::report(report_, Problem::notWritten, contents->problem);
            return;
        }
        if (contents->state == Contents::State::corrupt) {
            fs::path aside = folder / corruptFileName;
            // The rename replaces an earlier corrupt copy, so only the latest one is kept.
            if (::rename(path_.c_str(), aside.c_str()) != 0)
                throw systemError("the corrupt settings file can't be kept");
            tolmo::report(report_, Problem::setAside, contents->problem);
            contents->object = json::object();
        }

        json& object = contents->object;
        json before = object;
        if (value) {
            std::visit(
                [&](const auto& stored) {
                    // The visitor is compiled for each alternative, and OtherStoredValue has no
                    // conversion to JSON, so its branch must be left out at compile time.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(stored)>, OtherStoredValue>)
                        object[std::string(key)] = stored;
                },
                *value);
        } else {
            object.erase(std::string(key));
        }
        // Skips a write that changes nothing: with {"a": 1} on disk, setting a to 1 compares
        // equal, since JSON numbers compare by value even when one is signed and the other
        // unsigned. A corrupt file's state is still `corrupt` here, so a new file is written even
        // if the object is empty.
        bool fileHoldsIt = contents->state == Contents::State::object && object == before;
        bool nothingToWrite = contents->state == Contents::State::missing && object.empty();
        if (!fileHoldsIt && !nothingToWrite)
            replaceAtomically(path_, folderFd.fd, object);

    } catch (const std::exception& error) {
        // Unwinding has already closed the folder's descriptor and so released its lock; the mutex
        // is still held.
        if (report_)
            report_(Problem::notWritten, error);
    }
}

} // namespace tolmo
