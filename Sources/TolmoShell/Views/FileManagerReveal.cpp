/*
 * Asks the desktop's file manager over D-Bus to show a path, and hands the folder to the given
 * callback when no proper reply comes. The path is checked first, so neither is asked about one
 * that is missing or cannot be examined.
 */
#include "TolmoShell/Views/FileManagerReveal.h"

#include "TolmoCommon/Log.h"

#include <QDBusMessage>
#include <QStringList>

namespace tolmo {

FileManagerReveal::FileManagerReveal(QDBusConnection bus, OpenFolder openFolder)
    : bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

bool FileManagerReveal::reveal(const std::filesystem::path& target) const {
    std::error_code error;
    // Links are followed, so a link to a folder counts as a folder.
    const auto status = std::filesystem::status(target, error);
    if (error || !std::filesystem::exists(status))
        return false;
    const bool folder = std::filesystem::is_directory(status);
    const QUrl address = QUrl::fromLocalFile(QString::fromStdString(target.string()));

    // A folder is shown open; a file is shown selected in its folder.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(service),
        folder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    call << QStringList{address.toString(QUrl::FullyEncoded)} << QString();
    // Blocks the caller for up to 5000 ms; a timeout returns as an error message and takes the
    // fallback below.
    const QDBusMessage answer = bus_.call(call, QDBus::Block, int(answerLimit.count()));
    if (answer.type() == QDBusMessage::ReplyMessage)
        return true;
    Log("FileManagerReveal")
        .info({"no file manager answered: ", logPublic(answer.errorName().toStdString())});
    const QString own = QString::fromStdString((folder ? target : target.parent_path()).string());
    return openFolder_ && openFolder_(QUrl::fromLocalFile(own));
}

} // namespace tolmo
