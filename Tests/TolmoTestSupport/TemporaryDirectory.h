#pragma once

#include <filesystem>

namespace tolmo::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the value goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points HOME and the XDG folders at a temporary folder for the life of the value, and puts them back after.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();

    const std::filesystem::path& path() const { return directory_.path(); }

private:
    TemporaryDirectory directory_;
    struct Saved;
    Saved* saved_;
};

} // namespace tolmo::testing
