#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tolmo {

// The file system calls the mail tree makes, one virtual function each, so tests can fail any one of them in
// turn. Every failure is the system's error, thrown as std::filesystem::filesystem_error with its errno. The
// calls may be made from several threads at once.
class FileCalls {
public:
    virtual ~FileCalls() = default;

    // The calls of the running system.
    static const FileCalls& system();

    // Creates the directory and every missing parent, owner-only; an existing directory (or a symbolic link
    // to one) is fine.
    virtual void makeDirectories(const std::filesystem::path& path) const;
    // Creates `path` (which must not exist) owner-only, writes all of `bytes` and flushes them to the disk
    // before it returns, so a name given to the file later never shows fewer bytes, even after a power cut. A
    // file left by a failure is deleted.
    virtual void writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const;
    // The same without the flush, for files that `flushFiles` then makes durable together.
    virtual void createFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const;
    // Makes the bytes of every file durable: writeback starts for all of them before the first is waited for,
    // so the disk sees one batch instead of one round trip per file.
    virtual void flushFiles(const std::vector<std::filesystem::path>& paths) const;
    // A file without a name in `directory`, open for reading and writing, owner-only: the file system frees
    // it when it is closed unless `linkUnnamedFile` named it. Fails with EOPNOTSUPP (or EISDIR on old
    // kernels) where the file system has no such files.
    virtual int openUnnamedFile(const std::filesystem::path& directory) const;
    // Writes all of `bytes` at the open file's end; `path` names it in the error.
    virtual void appendToFile(int file, std::span<const std::uint8_t> bytes,
                              const std::filesystem::path& path) const;
    // Empties the open file.
    virtual void truncateFile(int file, const std::filesystem::path& path) const;
    // Makes the open file's bytes durable.
    virtual void flushFile(int file, const std::filesystem::path& path) const;
    // Starts writing the open file's bytes to the disk without waiting, so that a later flush finds them on
    // their way.
    virtual void startFlush(int file, const std::filesystem::path& path) const;
    // Gives the unnamed file a name, which must not exist; it may be given more.
    virtual void linkUnnamedFile(int file, const std::filesystem::path& link) const;
    // `flushFiles` for open files; `path` names them in the error.
    virtual void flushOpenFiles(const std::vector<int>& files, const std::filesystem::path& path) const;
    // Makes the names in a directory durable (a new, renamed or deleted entry survives a power cut).
    virtual void flushDirectory(const std::filesystem::path& path) const;
    // A small named value kept with a file; false when the file system keeps none.
    virtual bool setAttribute(const std::filesystem::path& path, const char* name,
                              std::string_view value) const;
    virtual bool setOpenFileAttribute(int file, const char* name, std::string_view value,
                                      const std::filesystem::path& path) const;
    virtual std::optional<std::string> attribute(const std::filesystem::path& path, const char* name) const;
    // A hard link; never a copy, whatever the file system can do.
    virtual void hardLink(const std::filesystem::path& existing, const std::filesystem::path& link) const;
    // One POSIX rename, replacing a file at `to` in one step.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Moves `from` to `to`, failing with EEXIST rather than replacing anything at `to` (even an empty
    // directory).
    virtual void renameWithoutReplacing(const std::filesystem::path& from,
                                        const std::filesystem::path& to) const;
    // Deletes a file or symbolic link; nothing happens when none is there.
    virtual void unlinkIfPresent(const std::filesystem::path& path) const;
    // Deletes an empty directory; false when it is not empty or not there.
    virtual bool removeEmptyDirectory(const std::filesystem::path& path) const;
    // Deletes a directory with everything in it, following no symbolic link; nothing happens when none is
    // there.
    virtual void removeAll(const std::filesystem::path& path) const;

    // The entry's own attributes (a symbolic link is not followed); none when they can't be read.
    virtual std::optional<struct stat> attributes(const std::filesystem::path& path) const;
    // A regular file's bytes, up to `limit`; none when it can't be read, is no regular file or is longer.
    virtual std::optional<std::string> readSmallFile(const std::filesystem::path& path,
                                                     std::size_t limit) const;
    // The entry names of a directory; empty when nothing is at the path.
    virtual std::vector<std::string> entryNames(const std::filesystem::path& directory) const;

    bool isRegularFile(const std::filesystem::path& path) const {
        auto found = attributes(path);
        return found && S_ISREG(found->st_mode);
    }
    bool isDirectory(const std::filesystem::path& path) const {
        auto found = attributes(path);
        return found && S_ISDIR(found->st_mode);
    }
};

[[noreturn]] void throwFileError(int number, const char* what, const std::filesystem::path& path);
[[noreturn]] void throwFileError(int number, const char* what, const std::filesystem::path& from,
                                 const std::filesystem::path& to);

} // namespace tolmo
