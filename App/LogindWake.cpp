/*
 * Subscribes to logind's sleep signal on the bus it is handed and passes only the waking half to
 * the callback; a failed subscription is logged and the object stays idle.
 */
#include "LogindWake.h"

#include "TolmoCommon/Log.h"

namespace tolmo {

LogindWake::LogindWake(QDBusConnection bus, std::function<void()> wake, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), wake_(std::move(wake)) {
    if (!bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                      QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool))))
        Log("Application").info("no wake from sleep notices: the system bus is not reachable");
}

void LogindWake::prepareForSleep(bool sleeping) {
    // logind sends true before sleeping and false after it.
    if (sleeping)
        return;
    Log("Application").info("woke from sleep");
    wake_();
}

} // namespace tolmo
