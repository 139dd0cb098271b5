#pragma once

// The main window over the shell's window commands (stand-in command tables, the shipped shortcuts) and
// the mail views over fixed sample sources: two accounts, their folders, a working morning's inbox, the
// reply at its top on show; the settings surface over the same settings. The widget tests and the pictures
// share it.

#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/SupportFiles.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoMail/Sidebar/SidebarExpansion.h"
#include "TolmoMailWidgetTests/SampleReading.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoShellTests/WindowFixture.h"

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
        list.select(101);
        reader.setReading(replyThread(sampleMorning - 4 * 60).showing());
    }
    FixedListSource list;
    FixedSidebarSource sidebar;
    FixedChipSource chip;
    FixedReaderSource reader;
};

struct MainWindowSample : WindowFixture {
    explicit MainWindowSample(bool remembersFrame = true) {
        // The work account open down to the chosen folder.
        expansion.setAccountOpen(true, 1);
        expansion.setFolderOpen(true, 15);
        make(remembersFrame);
    }

    // A new window over the same models and settings, as at a later launch.
    void make(bool remembersFrame = true) {
        window.reset();
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{commands, registry, toastQueue, confirmations, scratch.settings,
                              MailColumns{mail.list, mail.sidebar, mail.chip, expansion, {}, mail.reader},
                              &syncChanges, [this] { ++showings; }, [this] { ++closes; }, remembersFrame,
                              SurfaceModels{nullptr, nullptr, &settingsSurface}});
    }
    boost::asio::io_context loop;
    ManualClock clock;
    std::shared_ptr<Toasts> toastQueue = std::make_shared<Toasts>(clock, loop.get_executor());
    Confirmations confirmations;
    SidebarExpansion expansion{scratch.settings};
    SampleMailSources mail;
    ChangeSignal syncChanges;
    SettingsModel settingsModel{scratch.settings};
    ShortcutsSectionModel shortcutsSection{registry, capture, confirmations, commands->availableCommands()};
    SupportFiles supportFiles{scratch.folder.path() / "data", nullptr, toastQueue,
                              [](const std::filesystem::path&) { return true; }};
    SettingsParts settingsSurface{settingsModel, scratch.settings, AppVersion{"1.4", "212"},
                                  supportFiles,  shortcutsSection, [] { return new QWidget; }};
    int showings = 0;
    int closes = 0;
    std::unique_ptr<MainWindow> window;
};

} // namespace tolmo::testing
