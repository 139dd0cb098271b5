/*
 * Wraps the Linux file calls the store needs, turning failures into filesystem_error with the
 * errno value and the path. Some expected outcomes come back as false, nullopt or an empty list
 * instead. Making a file durable takes two steps: its content is flushed through the file, its
 * name through flushDirectory on the folder. Content can be written straight to a named file, or
 * to an unnamed one that is filled, flushed and then linked into place.
 */
#include "TolmoStore/FileCalls.h"

#include "TolmoPlatform/DescriptorIO.h"
#include "TolmoStore/SideBySide.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tolmo {

// Does not return, which the bool methods that end in this call count on. The generic category
// lets callers compare the code with std::errc values.
void throwFileError(int number, const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(number, std::generic_category()));
}

void throwFileError(int number, const char* what, const fs::path& from, const fs::path& to) {
    throw fs::filesystem_error(what, from, to, std::error_code(number, std::generic_category()));
}

const FileCalls& FileCalls::system() {
    static const FileCalls calls;
    return calls;
}

namespace {

// Follows symbolic links, as creating a path does: a data folder moved elsewhere and linked back stays
// usable.
bool leadsToDirectory(const fs::path& path) {
    struct stat found;
    return ::stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

} // namespace

// Works upwards until a directory exists, then creates on the way back: for /a/b/c with only /a
// present, it makes /a/b and then /a/b/c. Directories made before a failure stay.
void FileCalls::makeDirectories(const fs::path& path) const {
    if (leadsToDirectory(path))
        return;
    // Ends the recursion for a relative name such as "x", whose parent is empty, and for "/",
    // which is its own parent.
    if (path.has_parent_path() && path.parent_path() != path)
        makeDirectories(path.parent_path());
    // Another process may have made the directory since the first look, and "/a/b/" has "/a/b" as
    // its parent, so it already exists by now. Both give EEXIST, which is accepted only if a
    // directory is really there.
    if (::mkdir(path.c_str(), 0700) != 0 && !(errno == EEXIST && leadsToDirectory(path)))
        throwFileError(errno, "cannot create a directory", path);
}

namespace {

// O_EXCL refuses an existing entry, even a dangling link, so the file removed after a failure is
// one this call created.
void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes, bool flushed) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        throwFileError(errno, "cannot create a file", path);
    // Takes the error number by value, because close and unlink may overwrite errno.
    const auto fail = [&](int number) {
        ::close(file);
        ::unlink(path.c_str());
        throwFileError(number, "cannot write a file", path);
    };
    if (!writeAll(file, bytes))
        fail(errno);
    if (flushed && ::fdatasync(file) != 0)
        fail(errno);
    // Does not go through `fail`: Linux releases the descriptor even when close reports an error,
    // and a second close could hit a number another thread has just been given.
    if (::close(file) != 0) {
        const int number = errno;
        ::unlink(path.c_str());
        throwFileError(number, "cannot write a file", path);
    }
}

// Runs `flush` on the opened file; a failure of either is thrown with `what`.
template <typename F> void withOpened(const fs::path& path, int flags, const char* what, F flush) {
    const int file = ::open(path.c_str(), flags | O_CLOEXEC);
    if (file < 0)
        throwFileError(errno, what, path);
    if (!flush(file)) {
        const int number = errno;
        ::close(file);
        throwFileError(number, what, path);
    }
    ::close(file);
}

// Starts writeback of every file, then waits for each: one journal commit for the batch, and the later
// waits find their data on its way or done. Each wait may still cost the disk a cache flush of its own, so
// they are made from several threads at once, whose flushes the block layer merges.
template <typename Name> void flushAll(const std::vector<int>& files, Name name) {
    // Offset 0 with length 0 means the whole file. This only starts the writing and promises
    // nothing about durability; the fdatasync below does that.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (::sync_file_range(files[i], 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
            throwFileError(errno, "cannot flush a file", name(i));
    // `name` may be called from several threads at once, so it must only read what it captures.
    runSideBySide(files.size(), diskCallsAtOnce, [&](std::size_t i) {
        if (::fdatasync(files[i]) != 0)
            throwFileError(errno, "cannot flush a file", name(i));
    });
}

} // namespace

void FileCalls::writeNewFile(const fs::path& path, std::span<const std::uint8_t> bytes) const {
    writeFile(path, bytes, true);
}

// Leaves the content unflushed, so that many files can be created first and flushed together by
// flushFiles.
void FileCalls::createFile(const fs::path& path, std::span<const std::uint8_t> bytes) const {
    writeFile(path, bytes, false);
}

// The caller owns the descriptor. The file vanishes when it is closed unless linkUnnamedFile has
// named it, and O_EXCL is left out because it would forbid that link.
int FileCalls::openUnnamedFile(const fs::path& directory) const {
    const int file = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0)
        throwFileError(errno, "cannot create a file", directory);
    return file;
}

// Writes at the descriptor's current offset; `path` serves only the error message. A failure can
// leave part of the bytes written.
void FileCalls::appendToFile(int file, std::span<const std::uint8_t> bytes, const fs::path& path) const {
    if (!writeAll(file, bytes))
        throwFileError(errno, "cannot write a file", path);
}

void FileCalls::truncateFile(int file, const fs::path& path) const {
    // Truncating does not move the offset. After 10 bytes written, the next write would otherwise
    // start at 10 and leave ten zero bytes before it.
    if (::ftruncate(file, 0) != 0 || ::lseek(file, 0, SEEK_SET) != 0)
        throwFileError(errno, "cannot write a file", path);
}

void FileCalls::flushFile(int file, const fs::path& path) const {
    if (::fdatasync(file) != 0)
        throwFileError(errno, "cannot flush a file", path);
}

// Only gets the disk going early; flushFile or flushOpenFiles must still follow before the content
// counts as stored.
void FileCalls::startFlush(int file, const fs::path& path) const {
    if (::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
        throwFileError(errno, "cannot flush a file", path);
}

void FileCalls::linkUnnamedFile(int file, const fs::path& link) const {
    // Naming an unnamed file through its descriptor's entry needs no privilege, unlike AT_EMPTY_PATH.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(file);
    // The /proc entry is itself a symbolic link, so it has to be followed to reach the file. An
    // existing `link` is not replaced but fails with EEXIST.
    if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, link.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throwFileError(errno, "cannot name a file", link);
}

// Holds every file open at once, so the batch size is bounded by the process's descriptor limit.
// Read-only descriptors are enough, since fdatasync covers data written earlier through others.
void FileCalls::flushFiles(const std::vector<fs::path>& paths) const {
    std::vector<int> files;
    const auto closeAll = [&] {
        for (const int file : files)
            ::close(file);
    };
    try {
        for (const fs::path& path : paths) {
            const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (file < 0)
                throwFileError(errno, "cannot flush a file", path);
            files.push_back(file);
        }
        flushAll(files, [&](std::size_t i) { return paths[i]; });
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
}

// The descriptors stay open and remain the caller's; an error names the one `path` whichever file
// failed.
void FileCalls::flushOpenFiles(const std::vector<int>& files, const fs::path& path) const {
    flushAll(files, [&](std::size_t) { return path; });
}

bool FileCalls::setOpenFileAttribute(int file, const char* name, std::string_view value,
                                     const fs::path& path) const {
    if (::fsetxattr(file, name, value.data(), value.size(), 0) == 0)
        return true;
    // The file system has no such attributes or does not permit this one. The caller learns it
    // from false and can go on without.
    if (errno == ENOTSUP || errno == EPERM)
        return false;
    throwFileError(errno, "cannot set an attribute of a file", path);
}

void FileCalls::flushDirectory(const fs::path& path) const {
    // Followed like the paths it is made from: the root may be a link to the tree elsewhere.
    withOpened(path, O_RDONLY | O_DIRECTORY, "cannot flush a directory",
               [](int directory) { return ::fsync(directory) == 0; });
}

// Acts on a symbolic link itself, not on its target. Linux refuses user attributes on links with
// EPERM, which gives false.
bool FileCalls::setAttribute(const fs::path& path, const char* name, std::string_view value) const {
    if (::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0)
        return true;
    if (errno == ENOTSUP || errno == EPERM)
        return false;
    throwFileError(errno, "cannot set an attribute of a file", path);
}

// A value of up to 64 bytes fits. A longer one fails with ERANGE and looks the same to the caller
// as an absent attribute.
std::optional<std::string> FileCalls::attribute(const fs::path& path, const char* name) const {
    char value[64];
    const ssize_t length = ::lgetxattr(path.c_str(), name, value, sizeof value);
    if (length < 0)
        return std::nullopt;
    return std::string(value, std::size_t(length));
}

void FileCalls::hardLink(const fs::path& existing, const fs::path& link) const {
    if (::link(existing.c_str(), link.c_str()) != 0)
        throwFileError(errno, "cannot link a file", existing, link);
}

// Replaces an existing file at `to` in one step; renameWithoutReplacing is the variant that
// refuses.
void FileCalls::rename(const fs::path& from, const fs::path& to) const {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throwFileError(errno, "cannot rename a file", from, to);
}

void FileCalls::renameWithoutReplacing(const fs::path& from, const fs::path& to) const {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int number = errno;
    // EINVAL can also concern the paths, as when a directory is moved into itself. The plain
    // rename then fails with it again, and that number is the one thrown. The look uses lstat, so
    // a dangling link at `to` counts as an entry.
    if (number == EINVAL || number == ENOSYS) {
        // The file system can't refuse by itself; the store serialises its writes, so looking first holds.
        if (attributes(to))
            throwFileError(EEXIST, "cannot move onto an existing entry", from, to);
        if (::rename(from.c_str(), to.c_str()) == 0)
            return;
        number = errno;
    }
    throwFileError(number, "cannot move", from, to);
}

void FileCalls::unlinkIfPresent(const fs::path& path) const {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throwFileError(errno, "cannot delete a file", path);
}

bool FileCalls::removeEmptyDirectory(const fs::path& path) const {
    if (::rmdir(path.c_str()) == 0)
        return true;
    // False covers both a directory that still has entries, for which POSIX allows either of two
    // codes, and one already gone.
    if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT)
        return false;
    throwFileError(errno, "cannot delete a directory", path);
}

void FileCalls::removeAll(const fs::path& path) const {
    std::error_code error;
    fs::remove_all(path, error);
    // An entry that disappears during the walk is no failure, as its absence was the aim.
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot delete a directory", path, error);
}

// Describes a link rather than its target. Empty stands for every failure of lstat, not just a
// missing entry.
std::optional<struct stat> FileCalls::attributes(const fs::path& path) const {
    struct stat found;
    if (::lstat(path.c_str(), &found) != 0)
        return std::nullopt;
    return found;
}

std::optional<std::string> FileCalls::readSmallFile(const fs::path& path, std::size_t limit) const {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return std::nullopt;
    struct stat found;
    std::optional<std::string> text;
    // Checked on the opened descriptor, so the file examined is the file read. A file of exactly
    // `limit` bytes is accepted; a larger one gives nullopt, like a missing one.
    if (::fstat(file, &found) == 0 && S_ISREG(found.st_mode) &&
        static_cast<std::size_t>(found.st_size) <= limit)
        text = readToEnd(file, limit);
    ::close(file);
    return text;
}

// A missing directory counts as empty. Names come in the order the directory yields them,
// unsorted.
std::vector<std::string> FileCalls::entryNames(const fs::path& directory) const {
    std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(directory.c_str()), ::closedir);
    if (!stream) {
        if (errno == ENOENT)
            return {};
        throwFileError(errno, "cannot read a directory", directory);
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is zeroed before each call.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0)
                throwFileError(errno, "cannot read a directory", directory);
            return names;
        }
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
}

} // namespace tolmo
