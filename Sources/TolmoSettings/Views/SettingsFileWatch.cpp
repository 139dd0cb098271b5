#include "TolmoSettings/Views/SettingsFileWatch.h"

#include <QFileInfo>

namespace tolmo {

SettingsFileWatch::SettingsFileWatch(const std::filesystem::path& file, QObject* parent)
    : QObject(parent), file_(QString::fromStdString(file.string())) {
    watcher_.addPath(QFileInfo(file_).absolutePath());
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
    if (!watcher_.files().contains(file_) && QFileInfo::exists(file_))
        watcher_.addPath(file_);
}

} // namespace tolmo
