#pragma once

// The user's settings as one JSON object in a file of their own, in place of a platform defaults database.
// Nothing is cached: every read reads the file, so it sees the latest write, also one made by another
// process. Writes replace the whole file atomically (a private temporary file, then rename), so a reader or a
// killed writer never leaves a torn file; writers in several processes take turns under a lock on the
// settings folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tolmo {

// Any stored JSON value that is not a boolean, an integer or a text: an array, an object, null, a fraction,
// an integer beyond 64 bits. It is kept as it stands; no setting reads it.
struct OtherStoredValue {
    bool operator==(const OtherStoredValue&) const = default;
};

using StoredValue = std::variant<bool, std::int64_t, std::string, OtherStoredValue>;

class SettingsFile {
public:
    enum class Problem {
        notRead,    // the file exists but could not be read or is not a JSON object: reads give nothing
        setAside,   // a corrupt file was renamed to corruptFileName before a write replaced it
        notWritten, // a change was not stored
    };
    using ProblemReport = std::function<void(Problem, const std::exception&)>;

    static constexpr std::string_view fileName = "defaults.json";
    static constexpr std::string_view corruptFileName = "defaults.json.corrupt";

    // `report` hears each problem once per state of the file (not on every read), from the calling thread.
    explicit SettingsFile(std::filesystem::path file, ProblemReport report = {});
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // $XDG_CONFIG_HOME (default ~/.config)/<identifier>/defaults.json. Throws when there is no home folder.
    static std::filesystem::path standardPath();

    const std::filesystem::path& path() const { return path_; }

    // What is stored under `key`, or nothing. A missing, unreadable or corrupt file holds nothing.
    std::optional<StoredValue> value(std::string_view key) const;

    // Store or remove one key, keeping every other key the file holds. A file that exists but can't be
    // read is left alone and the change is not stored; a corrupt one is kept under corruptFileName first.
    // An OtherStoredValue is nothing to store and changes nothing. Never throws: failures go to the
    // problem report.
    void set(std::string_view key, StoredValue value);
    void remove(std::string_view key);

private:
    struct Contents;
    void change(std::string_view key, std::optional<StoredValue> value);
    std::shared_ptr<const Contents> current() const;

    std::filesystem::path path_;
    ProblemReport report_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Contents> lastProblem_;
};

} // namespace tolmo
