#pragma once

// The desktop's light or dark preference, read from the desktop portal's appearance setting over D-Bus
// and followed through its change signal. With no portal (or no answer yet) the desktop prefers nothing,
// which our windows take as light.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

class QDBusPendingCallWatcher;

namespace tolmo {

class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    // Asks the portal on `bus` at once; the answer comes through changed().
    explicit DesktopColorScheme(QDBusConnection bus, QObject* parent = nullptr);

    bool prefersDark() const { return prefersDark_; }

signals:
    void changed();

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void answered(QDBusPendingCallWatcher* watcher);
    void take(bool prefersDark);

    QDBusConnection bus_;
    bool prefersDark_ = false;
    bool heardChange_ = false;
};

} // namespace tolmo
