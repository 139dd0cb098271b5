// Revealing files over a private session bus (a dbus-daemon of the test's own): with a file manager that
// offers org.freedesktop.FileManager1, on a thread of its own as a separate program would be, and without
// one.

#include "TolmoShell/Views/FileManagerReveal.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <QDBusConnection>
#include <QMutex>
#include <QThread>
#include <fstream>
#include <gtest/gtest.h>

namespace tolmo {

// A file manager: what it was asked to show, as "ShowFolders URI" or "ShowItems URI".
class ListeningFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // The test's thread reads while the slots write on the file manager's thread, so the list is
    // copied out under the lock.
    QStringList asked() const {
        QMutexLocker lock(&mutex_);
        return asked_;
    }

public slots:
    // The unnamed string has to stay in both slots, since Qt matches a D-Bus call to a slot by the
    // types of its arguments.
    void ShowFolders(const QStringList& uris, const QString&) { note("ShowFolders", uris); }
    void ShowItems(const QStringList& uris, const QString&) { note("ShowItems", uris); }

private:
    // Several URIs of one call are joined by commas into one entry, so the number of entries is
    // the number of calls.
    void note(const char* method, const QStringList& uris) {
        QMutexLocker lock(&mutex_);
        asked_ << QString::fromLatin1(method) + " " + uris.join(",");
    }
    mutable QMutex mutex_;
    QStringList asked_;
};

namespace {

using namespace std::chrono_literals;

struct FileManagerRevealTest : ::testing::Test {
    // The daemon was already started as a member when this body runs. The tests connect to its
    // socket, so the constructor waits up to five seconds for that to exist.
    FileManagerRevealTest() {
        std::ofstream(folder.path() / "tolmo.log") << "a line\n";
        EXPECT_TRUE(testing::eventually([&] { return std::filesystem::exists(socket); }, 5000ms));
    }
    ~FileManagerRevealTest() override {
        if (fileManagerThread.isRunning()) {
            // The connection is closed on the thread that opened it, while that thread's event
            // loop still runs. A blocking call to a thread that is not running would never return,
            // hence the check above.
            QMetaObject::invokeMethod(
                &fileManager, [] { QDBusConnection::disconnectFromBus("reveal-fm"); },
                Qt::BlockingQueuedConnection);
            fileManagerThread.quit();
            // A QThread must have finished before it is destroyed, so the destructor waits here
            // rather than leave it to the member.
            fileManagerThread.wait();
        }
        // Qt keeps connections by name for the whole process. Closing this one lets the next test
        // use the same name for its own bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-app"));
    }

    // Puts the file manager on the bus, on its own thread.
    void startFileManager() {
        // Moved before the thread starts, so that the call below and later D-Bus calls run there
        // and not on the test's thread.
        fileManager.moveToThread(&fileManagerThread);
        fileManagerThread.start();
        bool registered = false;
        QMetaObject::invokeMethod(
            &fileManager,
            [&] {
                auto bus = QDBusConnection::connectToBus(address, QStringLiteral("reveal-fm"));
                // The object goes on the bus before the service name, so whoever finds the name
                // also finds the object behind it.
                registered = bus.registerObject(QString::fromLatin1(FileManagerReveal::path), &fileManager,
                                                QDBusConnection::ExportAllSlots) &&
                             bus.registerService(QString::fromLatin1(FileManagerReveal::service));
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }
    // The function given here stands in for opening a folder on the desktop: it notes the URL and
    // reports success, so a test can tell this road from the D-Bus one.
    FileManagerReveal reveal() {
        return FileManagerReveal(QDBusConnection::connectToBus(address, QStringLiteral("reveal-app")),
                                 [this](const QUrl& folder) {
                                     openedFolders << folder.toString();
                                     return true;
                                 });
    }
    static QString uri(const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
    }

    // The order of these members matters: the socket's path needs the folder, the address needs
    // the socket, and the daemon needs the address. Destruction runs backwards, so the daemon goes
    // before its folder.
    testing::TemporaryDirectory folder;
    std::filesystem::path socket = folder.path() / "bus";
    QString address = QStringLiteral("unix:path=%1").arg(QString::fromStdString(socket.string()));
    testing::ChildProcess daemon{"/usr/bin/dbus-daemon",
                                 {"--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--nopidfile",
                                  "--address=" + address.toStdString()},
                                 folder.path() / "dbus.log"};
    QThread fileManagerThread;
    ListeningFileManager fileManager;
    QStringList openedFolders;
};

TEST_F(FileManagerRevealTest, AFolderIsShownOpenAndAFileSelectedInItsFolder) {
    startFileManager();
    const FileManagerReveal files = reveal();
    EXPECT_TRUE(files.reveal(folder.path()));
    EXPECT_TRUE(files.reveal(folder.path() / "tolmo.log"));
    EXPECT_FALSE(files.reveal(folder.path() / "gone.log")) << "nothing is there";
    // Only two calls are expected, so the missing file was refused without asking the file
    // manager.
    EXPECT_EQ(fileManager.asked(), (QStringList{"ShowFolders " + uri(folder.path()),
                                                "ShowItems " + uri(folder.path() / "tolmo.log")}));
    EXPECT_TRUE(openedFolders.isEmpty());
}

// No file manager is started here, so the request for a file ends in the opening function with the
// URL of its folder.
TEST_F(FileManagerRevealTest, WithoutAFileManagerTheFolderIsOpenedNeverTheFile) {
    const FileManagerReveal files = reveal();
    EXPECT_TRUE(files.reveal(folder.path() / "tolmo.log"));
    EXPECT_EQ(openedFolders,
              QStringList{QUrl::fromLocalFile(QString::fromStdString(folder.path().string())).toString()});
}

} // namespace
} // namespace tolmo

#include "FileManagerRevealTests.moc"
