#pragma once

// The machine's return from sleep, as logind announces it: PrepareForSleep(false) on its manager. Each one
// calls `wake`, which turns into an immediate sync of every account.

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace tolmo {

class LogindWake : public QObject {
    Q_OBJECT

public:
    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr const char* path = "/org/freedesktop/login1";
    static constexpr const char* interface = "org.freedesktop.login1.Manager";

    // Listens on `bus` (the system bus; a test's own); without logind nothing ever comes.
    LogindWake(QDBusConnection bus, std::function<void()> wake, QObject* parent = nullptr);

private slots:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
    std::function<void()> wake_;
};

} // namespace tolmo
