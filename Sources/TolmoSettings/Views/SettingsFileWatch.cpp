#include "TolmoSettings/Views/SettingsFileWatch.h"

#include <QDir>
#include <QFileInfo>

namespace tolmo {

SettingsFileWatch::SettingsFileWatch(const std::filesystem::path& file, QObject* parent)
    : QObject(parent), file_(QString::fromStdString(file.string())) {
    renew();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        renew();
        emit changed();
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        renew();
        emit changed();
    });
}

void SettingsFileWatch::renew() {
    // The file's folder, or while it is not made yet the nearest folder above it that is, so that its
    // making is seen; then the file itself once it is there (a write replaces it by a rename).
    QString folder = QFileInfo(file_).absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    for (const QString& watched : watcher_.directories())
        if (watched != folder)
            watcher_.removePath(watched);
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    if (!watcher_.files().contains(file_) && QFileInfo::exists(file_))
        watcher_.addPath(file_);
}

} // namespace tolmo
