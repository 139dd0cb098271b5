#pragma once

// The main window over the shell's window commands (stand-in command tables, the shipped shortcuts) and
// the mail views over fixed sample sources: two accounts, their folders, a working morning's inbox.

#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoMail/Sidebar/SidebarExpansion.h"
#include "TolmoMailWidgetTests/SampleMail.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoShellTests/WindowFixture.h"

#include <QApplication>
#include <QTest>
#include <boost/asio/io_context.hpp>
#include <memory>

namespace tolmo::testing {

// A Wednesday morning, so the rows show times, "Yesterday", weekdays and a date.
inline constexpr double sampleMorning = 1773826200; // 2026-03-18 09:30 UTC

struct SampleMailSources {
    SampleMailSources() {
        list.setMessages(sampleInbox(sampleMorning));
        sidebar.setLibrary(sampleAccounts(), sampleFolders());
        sidebar.choose(MailListScope::folder(16));
        chip.setAccounts(sampleAccounts());
    }
    FixedListSource list;
    FixedSidebarSource sidebar;
    FixedChipSource chip;
};

struct MainWindowFixture : WindowFixture {
    explicit MainWindowFixture(bool remembersFrame = true) { make(remembersFrame); }

    // A new window over the same models and settings, as at a later launch.
    void make(bool remembersFrame = true) {
        window.reset();
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{commands, registry, toastQueue, confirmations, scratch.settings,
                              MailColumns{mail.list, mail.sidebar, mail.chip, expansion, {}}, &syncChanges,
                              [this] { ++showings; }, [this] { ++closes; }, remembersFrame});
    }
    void showAt(int width, int height = 800) {
        window->resize(width, height);
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
        QApplication::processEvents();
    }
    void resize(int width) {
        window->resize(width, window->height());
        QApplication::processEvents();
    }

    boost::asio::io_context loop;
    ManualClock clock;
    std::shared_ptr<Toasts> toastQueue = std::make_shared<Toasts>(clock, loop.get_executor());
    Confirmations confirmations;
    SidebarExpansion expansion{scratch.settings};
    SampleMailSources mail;
    ChangeSignal syncChanges;
    int showings = 0;
    int closes = 0;
    std::unique_ptr<MainWindow> window;
};

} // namespace tolmo::testing
