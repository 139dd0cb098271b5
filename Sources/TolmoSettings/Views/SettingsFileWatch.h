#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <filesystem>

namespace tolmo {

// Tells when the settings file may hold other values, whoever wrote it: this window, the sync schedule or
// another process. Each write replaces the file by renaming a new one into place, which the folder's
// watch sees; an edit in place is seen by the file's own watch, renewed after every change.
class SettingsFileWatch : public QObject {
    Q_OBJECT

public:
    SettingsFileWatch(const std::filesystem::path& file, QObject* parent);

signals:
    void changed();

private:
    void renew();

    QString file_;
    QFileSystemWatcher watcher_;
};

} // namespace tolmo
