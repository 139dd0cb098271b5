#pragma once

#include "TolmoCommon/AppVersion.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"
#include "TolmoShell/ShellSurface.h"
#include "TolmoShell/Views/ShellSidebarList.h"

#include <functional>

class QWidget;

namespace tolmo {

class AccountChipSource;
class CalendarLibrary;
class MailSidebarSource;
class MessageListSource;
class MessageReaderSource;
class SidebarExpansion;
class SettingsModel;
class ShortcutsSectionModel;
class SupportFiles;
class TaskLibrary;
class WindowCommands;

// What the mail surface's columns show: the viewer and the library behind the views' source
// interfaces (ViewerListSource, LibrarySidebarSource, LibraryChipSource, ViewerReaderSource in the
// window; fixed ones in tests), the sidebar's stored expansion and its handlers. All outlive the window.
struct MailColumns {
    MessageListSource& list;
    MailSidebarSource& sidebar;
    AccountChipSource& chip;
    SidebarExpansion& expansion;
    MailSidebarHandlers handlers;
    MessageReaderSource& reader;
};

// What the settings surface shows besides the window's own state (its theme and sidebar overlay come from
// the window's commands). All outlive the window.
struct SettingsParts {
    SettingsModel& model;
    SettingsStore settings;
    AppVersion version;
    const SupportFiles& supportFiles;
    ShortcutsSectionModel& shortcuts;
    // The accounts page, made once.
    std::function<QWidget*()> accounts;
};

// What the other surfaces show, each absent until the composition has it. All outlive the window.
struct SurfaceModels {
    CalendarLibrary* calendars = nullptr; // the calendar's sidebar and week grid
    TaskLibrary* tasks = nullptr;
    SettingsParts* settings = nullptr;
};

// Builds the view of each column and each sidebar of the main window from the modules that own them.
// A content whose view does not exist yet is an empty widget. Every call makes a new widget, which the
// caller owns.
class ShellColumnFactory {
public:
    // `commands` outlives the factory.
    ShellColumnFactory(MailColumns mail, SurfaceModels others, WindowCommands& commands)
        : mail_(std::move(mail)), others_(others), commands_(commands) {}

    QWidget* column(ShellContent content) const;
    // With the rows whose top the sidebar remembers, where it has any.
    SidebarListView sidebarList(ShellSidebarContent content) const;

private:
    QWidget* settingsView(const SettingsParts& parts) const;

    MailColumns mail_;
    SurfaceModels others_;
    WindowCommands& commands_;
};

} // namespace tolmo
