#pragma once

#include "TolmoMail/Sidebar/MailSidebarHandlers.h"
#include "TolmoShell/ShellSurface.h"
#include "TolmoShell/Views/ShellSidebarList.h"

class QWidget;

namespace tolmo {

class AccountChipSource;
class CalendarLibrary;
class MailSidebarSource;
class MessageListSource;
class MessageReaderSource;
class SidebarExpansion;
class TaskLibrary;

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

// What the other surfaces show, each absent until the composition has it. All outlive the window.
struct SurfaceModels {
    CalendarLibrary* calendars = nullptr; // the calendar's sidebar and week grid
    TaskLibrary* tasks = nullptr;
};

// Builds the view of each column and each sidebar of the main window from the modules that own them.
// A content whose view does not exist yet is an empty widget. Every call makes a new widget, which the
// caller owns.
class ShellColumnFactory {
public:
    ShellColumnFactory(MailColumns mail, SurfaceModels others) : mail_(std::move(mail)), others_(others) {}

    QWidget* column(ShellContent content) const;
    // With the rows whose top the sidebar remembers, where it has any.
    SidebarListView sidebarList(ShellSidebarContent content) const;

private:
    MailColumns mail_;
    SurfaceModels others_;
};

} // namespace tolmo
