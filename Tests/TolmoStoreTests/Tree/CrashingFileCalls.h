#pragma once

#include "TolmoStore/FileCalls.h"

#include <cerrno>
#include <filesystem>
#include <mutex>

namespace tolmo::testing {

// Carries out `stepsBeforeCrash` changing calls, then fails that one and every one after it, as a stopped
// machine would: cleanup after the failure does not happen either. A write that is cut leaves half its bytes.
// With `recovering`, only that one call fails, as an I/O error would, and every later one is carried out.
// With `named`, the file system makes no unnamed files, so contents are staged under names.
class CrashingFileCalls : public FileCalls {
public:
    enum class After { stopped, recovering };
    enum class Staging { unnamed, named };
    explicit CrashingFileCalls(int stepsBeforeCrash, After after = After::stopped,
                               Staging staging = Staging::unnamed)
        : stepsLeft_(stepsBeforeCrash), recovers_(after == After::recovering),
          unnamed_(staging == Staging::unnamed) {}
    bool crashed() const {
        std::lock_guard lock(mutex_);
        return crashed_;
    }

    void makeDirectories(const std::filesystem::path& path) const override {
        step(path);
        FileCalls::makeDirectories(path);
    }
    void writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
        cutWrite(path, bytes);
        FileCalls::writeNewFile(path, bytes);
    }
    void createFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
        cutWrite(path, bytes);
        FileCalls::createFile(path, bytes);
    }
    void flushFiles(const std::vector<std::filesystem::path>& paths) const override {
        step(paths.empty() ? std::filesystem::path() : paths.front());
        FileCalls::flushFiles(paths);
    }
    // A stop leaves nothing of an unnamed file.
    int openUnnamedFile(const std::filesystem::path& directory) const override {
        if (!unnamed_)
            throwFileError(EOPNOTSUPP, "cannot create a file", directory);
        step(directory);
        return FileCalls::openUnnamedFile(directory);
    }
    void appendToFile(int file, std::span<const std::uint8_t> bytes,
                      const std::filesystem::path& path) const override {
        {
            std::lock_guard lock(mutex_);
            if (stepsLeft_ == 0 && !crashed_ && !recovers_)
                FileCalls::appendToFile(file, bytes.first(bytes.size() / 2), path);
            step(path);
        }
        FileCalls::appendToFile(file, bytes, path);
    }
    void truncateFile(int file, const std::filesystem::path& path) const override {
        step(path);
        FileCalls::truncateFile(file, path);
    }
    void flushFile(int file, const std::filesystem::path& path) const override {
        step(path);
        FileCalls::flushFile(file, path);
    }
    void linkUnnamedFile(int file, const std::filesystem::path& link) const override {
        step(link);
        FileCalls::linkUnnamedFile(file, link);
    }
    void flushOpenFiles(const std::vector<int>& files, const std::filesystem::path& path) const override {
        step(path);
        FileCalls::flushOpenFiles(files, path);
    }
    bool setOpenFileAttribute(int file, const char* name, std::string_view value,
                              const std::filesystem::path& path) const override {
        step(path);
        return FileCalls::setOpenFileAttribute(file, name, value, path);
    }
    void flushDirectory(const std::filesystem::path& path) const override {
        step(path);
        FileCalls::flushDirectory(path);
    }
    bool setAttribute(const std::filesystem::path& path, const char* name,
                      std::string_view value) const override {
        step(path);
        return FileCalls::setAttribute(path, name, value);
    }
    void hardLink(const std::filesystem::path& existing, const std::filesystem::path& link) const override {
        step(link);
        FileCalls::hardLink(existing, link);
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) const override {
        step(to);
        FileCalls::rename(from, to);
    }
    void renameWithoutReplacing(const std::filesystem::path& from,
                                const std::filesystem::path& to) const override {
        step(to);
        FileCalls::renameWithoutReplacing(from, to);
    }
    void unlinkIfPresent(const std::filesystem::path& path) const override {
        step(path);
        FileCalls::unlinkIfPresent(path);
    }
    bool removeEmptyDirectory(const std::filesystem::path& path) const override {
        step(path);
        return FileCalls::removeEmptyDirectory(path);
    }
    void removeAll(const std::filesystem::path& path) const override {
        step(path);
        FileCalls::removeAll(path);
    }

private:
    void cutWrite(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const {
        // A write failed by an I/O error leaves nothing; one cut by a stop leaves what reached the disk.
        std::lock_guard lock(mutex_);
        if (stepsLeft_ == 0 && !crashed_ && !recovers_)
            FileCalls::createFile(path, bytes.first(bytes.size() / 2));
        step(path);
    }
    void step(const std::filesystem::path& path) const {
        std::lock_guard lock(mutex_);
        if (crashed_ && recovers_)
            return;
        if (!crashed_ && stepsLeft_-- > 0)
            return;
        crashed_ = true;
        throwFileError(EIO, "stopped", path);
    }

    // The store makes some calls from several threads at once.
    mutable std::recursive_mutex mutex_;
    mutable int stepsLeft_;
    bool recovers_;
    bool unnamed_;
    mutable bool crashed_ = false;
};

} // namespace tolmo::testing
