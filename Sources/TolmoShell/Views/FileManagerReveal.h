#pragma once

// Shows a folder, or a file selected in its folder, in the desktop's file manager through the
// org.freedesktop.FileManager1 service that file managers offer on the session bus. Where none answers,
// the folder (a file's own folder) is opened by the desktop's handler for folders. A file itself is never
// opened or run.

#include <QDBusConnection>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>

namespace tolmo {

class FileManagerReveal {
public:
    static constexpr const char* service = "org.freedesktop.FileManager1";
    static constexpr const char* path = "/org/freedesktop/FileManager1";
    // A file manager that must first be started by the bus has this long to answer.
    static constexpr std::chrono::milliseconds answerLimit{5000};

    // Opens a folder's address with the desktop's handler; false when there is none.
    using OpenFolder = std::function<bool(const QUrl& folder)>;

    FileManagerReveal(QDBusConnection bus, OpenFolder openFolder);

    // True when the file manager (or the handler for folders) took it; false for a path that is not there.
    bool reveal(const std::filesystem::path& target) const;

private:
    QDBusConnection bus_;
    OpenFolder openFolder_;
};

} // namespace tolmo
