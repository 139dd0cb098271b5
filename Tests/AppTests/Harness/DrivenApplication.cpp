// tolmo against local peers, as tolmo-loopback runs it, with its windows driven from inside by keys as a
// user presses them: the inbox's rows, j and k through them with the reading pane following, e to archive
// and Ctrl+Z to take it back, the command bar's "archive" typed, its "add account" opening the add-account
// sheet and Escape closing it, its "compose" opening a composer window that the quit question counts until
// it closes (Ctrl+Shift+A typed in its editor opening the file dialog), its "settings" showing the settings surface with the accounts page listing the account, the
// calendar's week and the task list as read from Google (GOOGLE: the fake's address), then Ctrl+Q. Each
// step is written as a line to FOLDER/driver.txt; before undoing, before the command bar and before quitting
// it waits for the files "undo", "bar" and "quit" in FOLDER, so the test can ask the server in between.
// With SCRIPT "quit-question" it only opens a composer once the rows are there and presses Ctrl+Q, which
// asks the quit question, and leaves it on show for the test's signal.
//
//     tolmo-driven AUTHORITY ADDRESS REFRESH_TOKEN GOOGLE FOLDER MESSAGES [SCRIPT]

#include "Application.h"
#include "ApplicationWindows.h"
#include "Composition.h"
#include "TolmoAccounts/Views/AccountsSection.h"
#include "TolmoAccounts/Views/AddAccountView.h"
#include "TolmoCalendars/Views/WeekGridView.h"
#include "TolmoCompose/Views/ComposeView.h"
#include "TolmoCompose/Views/ComposerWindow.h"
#include "TolmoCompose/Views/EditorWebView.h"
#include "TolmoSettings/Views/SettingsView.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMail/Views/MessageReaderView.h"
#include "TolmoMail/Views/MessageWebView.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoTasks/Views/TasksView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace tolmo;

class Driver {
public:
    Driver(Composition& composition, ApplicationWindows& windows, fs::path folder, int messages)
        : composition_(composition), window_(windows.mainWindow()), folder_(std::move(folder)),
          messages_(messages) {}

    void run(const std::string& script) {
        QApplication::setActiveWindow(&window_);
        auto* list = window_.findChild<MessageListView*>();
        if (!list || !waitFor([&] { return rows(*list) == messages_; }, 90000))
            return say("no rows");
        say("rows " + std::to_string(rows(*list)));
        if (script == "quit-question")
            return askTheQuitQuestion();
        readArchiveAndVisitEverySurface(list);
    }

private:
    void askTheQuitQuestion() {
        runInBar("compose");
        if (!composer())
            return say("no composer");
        QApplication::setActiveWindow(&window_);
        press(Qt::Key_Q, Qt::ControlModifier);
        say(waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000) ? "quit question shown"
                                                                                       : "no quit question");
    }

    void readArchiveAndVisitEverySurface(MessageListView* list) {

        press(Qt::Key_J);
        if (!waitFor([&] { return selected().has_value(); }, 5000))
            return say("nothing selected");
        const std::string first = subject();
        say("selected " + first);
        say(bodyShown("The body of " + first) ? "body shown" : "no body");
        // For a person to look at the real window over a synced account: TOLMO_DRIVER_PICTURE=FILE.png.
        if (const char* picture = std::getenv("TOLMO_DRIVER_PICTURE"))
            window_.grab().save(QString::fromLocal8Bit(picture));
        press(Qt::Key_J);
        waitFor([&] { return subject() != first; }, 5000);
        say("down to " + subject());
        press(Qt::Key_K);
        waitFor([&] { return subject() == first; }, 5000);
        say("up to " + subject());

        press(Qt::Key_E);
        // At once: before the server has answered, which takes more than this.
        waitFor([&] { return rows(*list) < messages_; }, 200);
        say("archived " + first + ", rows " + std::to_string(rows(*list)));
        waitForFile("undo");
        say("undoing");
        press(Qt::Key_Z, Qt::ControlModifier);
        waitFor([&] { return rows(*list) == messages_; }, 20000);
        say("undone, rows " + std::to_string(rows(*list)));

        waitForFile("bar");
        waitFor([&] { return selected().has_value(); }, 5000);
        const std::string chosen = subject();
        runInBar("archive");
        waitFor([&] { return rows(*list) < messages_; }, 200);
        say("bar archived " + chosen + ", rows " + std::to_string(rows(*list)));

        runInBar("add account");
        const auto sheet = [&] { return child<AddAccountView>(); };
        say(waitFor([&] { return sheet() && sheet()->isVisible(); }, 5000) ? "add account sheet shown"
                                                                          : "no add account sheet");
        if (sheet())
            QTest::keyClick(sheet(), Qt::Key_Escape);
        say(waitFor([&] { return !sheet(); }, 5000) ? "add account sheet closed" : "add account sheet stays");

        runInBar("compose");
        ComposerWindow* const composer = this->composer();
        const bool counted = composition_.quitQuestion().isNeeded();
        say(!composer  ? "no composer"
            : counted ? "composer shown, " + composer->windowTitle().toStdString()
                      : "composer shown but not counted");
        if (composer)
            say(attachFromTheEditor(*composer) ? "attach dialog from the editor" : "no attach dialog");
        if (composer)
            composer->close();
        say(waitFor([&] { return !composition_.quitQuestion().isNeeded(); }, 5000) ? "composer closed"
                                                                                   : "composer still counted");

        runInBar("settings");
        const auto settings = [&] { return child<SettingsView>(); };
        say(waitFor([&] { return settings() && settings()->isVisible(); }, 5000) ? "settings shown"
                                                                                : "no settings");
        composition_.commands()->openSettings("accounts");
        const auto accounts = [&] { return child<AccountsSection>(); };
        say(waitFor([&] { return accounts() && accounts()->isVisible(); }, 5000) ? "accounts page shown"
                                                                                : "no accounts page");
        composition_.shell().closeSettings();

        composition_.commands()->show(ViewKind::calendar);
        const auto week = [&] { return child<WeekGridView>(); };
        const bool weekShown = waitFor([&] { return week() && week()->isVisible(); }, 5000);
        waitFor([&] { return !composition_.calendars().events().empty(); }, 30000);
        say(weekShown ? "week shown, " + titles(composition_.calendars().events()) : "no week");
        composition_.commands()->show(ViewKind::tasks);
        const auto tasks = [&] { return child<TasksView>(); };
        const bool tasksShown = waitFor([&] { return tasks() && tasks()->isVisible(); }, 5000);
        waitFor([&] { return !composition_.tasks().tasks().empty(); }, 30000);
        say(tasksShown ? "tasks shown, " + titles(composition_.tasks().tasks()) : "no tasks");
        composition_.commands()->show(ViewKind::mail);

        waitForFile("quit");
        press(Qt::Key_Q, Qt::ControlModifier);
    }

    // Ctrl+Shift+A typed while the editor has the focus, as while writing: the key road reaches the
    // composer's Attach through the web engine's own widget. The file dialog it opens is closed again.
    bool attachFromTheEditor(ComposerWindow& composer) {
        // The editor comes once the composer's model has loaded, and takes keys once its page has.
        const auto editor = [&] { return composer.view()->editor(); };
        if (!waitFor([&] { return editor() && editor()->isLoaded(); }, 30000))
            return false;
        QApplication::setActiveWindow(&composer);
        QWidget* typing = editor()->focusProxy() ? editor()->focusProxy() : editor();
        typing->setFocus();
        if (!waitFor([&] { return QApplication::focusWidget() == typing; }, 5000))
            return false;
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QFileDialog* dialog = nullptr;
        waitFor([&] {
            dialog = composer.findChild<QFileDialog*>();
            return dialog && dialog->isVisible();
        }, 5000);
        if (!dialog || !dialog->isVisible())
            return false;
        dialog->reject();
        return true;
    }

    // The composer window on show, once one is (at most 5 s).
    ComposerWindow* composer() const {
        ComposerWindow* shown = nullptr;
        waitFor(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* found = qobject_cast<ComposerWindow*>(window); found && found->isVisible())
                        shown = found;
                return shown != nullptr;
            },
            5000);
        return shown;
    }
    // By its C++ type: not every view declares itself to Qt's type system, which findChild asks.
    template <class View> View* child() const {
        for (QWidget* widget : window_.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<View*>(widget))
                return found;
        return nullptr;
    }
    static int rows(const MessageListView& list) { return list.list().model()->rowCount(); }
    // "A, B": the titles of events or tasks, in the library's order.
    template <class Records> static std::string titles(const Records& records) {
        std::string text;
        for (const auto& record : records)
            text += (text.empty() ? "" : ", ") + record.title;
        return text;
    }

    std::optional<std::int64_t> selected() const { return composition_.viewer()->selectedMessageID(); }
    std::string subject() const {
        for (const auto& entry : composition_.viewer()->messages())
            if (entry.id() == selected())
                return entry.message.subject;
        return "";
    }
    bool bodyShown(const std::string& text) {
        auto* reader = window_.findChild<MessageReaderView*>();
        if (!reader)
            return false;
        // The page answers later, perhaps after this returned: the answer goes where it outlives the wait.
        auto found = std::make_shared<bool>(false);
        waitFor(
            [&] {
                reader->webView().page()->toPlainText([found, text](const QString& page) {
                    *found = *found || page.contains(QString::fromStdString(text));
                });
                return *found;
            },
            60000);
        return *found;
    }
    // Ctrl+K, the command typed, Return; the main window is made active first, as a sheet that closed
    // leaves no window active here.
    void runInBar(const char* command) {
        QApplication::setActiveWindow(&window_);
        press(Qt::Key_K, Qt::ControlModifier);
        if (!waitFor([] { return QApplication::focusWidget() != nullptr; }, 5000))
            return say("the command bar took no focus");
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(command));
        press(Qt::Key_Return);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &window_, key, modifiers);
    }
    static bool waitFor(const std::function<bool()>& condition, int milliseconds) {
        return QTest::qWaitFor(condition, milliseconds);
    }
    void waitForFile(const char* name) {
        waitFor([&] { return fs::exists(folder_ / name); }, 120000);
    }
    void say(const std::string& line) { std::ofstream(folder_ / "driver.txt", std::ios::app) << line << "\n"; }

    Composition& composition_;
    MainWindow& window_;
    fs::path folder_;
    int messages_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr,
                     "usage: tolmo-driven AUTHORITY ADDRESS REFRESH_TOKEN GOOGLE FOLDER MESSAGES [SCRIPT]\n");
        return 2;
    }
    auto secrets = std::make_shared<InMemorySecretStore>();
    secrets->store(std::string(AppIdentity::bundleIdentifier), argv[2], argv[3]);
    const fs::path folder = argv[5];
    const int messages = std::stoi(argv[6]);
    const std::string script = argc == 8 ? argv[7] : "";
    std::unique_ptr<Driver> driver;
    ApplicationSeams seams{IMAPClient::ServerTrust{argv[1], {"127.0.0.1"}},
                           argv[1],
                           true,
                           secrets,
                           std::nullopt,
                           [&](Composition& composition, ApplicationWindows& windows) {
                               driver = std::make_unique<Driver>(composition, windows, folder, messages);
                               QTimer::singleShot(0, [&driver, &script] { driver->run(script); });
                           },
                           GoogleServices::at(argv[4])};
    return runApplication(seams);
}
