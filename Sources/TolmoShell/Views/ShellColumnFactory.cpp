/*
 * Turns a content or sidebar value into a newly made view, wired to the models handed over at
 * construction. Plain columns come back as a bare widget, while a sidebar comes back with its
 * scroll area, its row scroller and the callbacks through which ShellSidebarList restores and
 * follows the top row. A surface whose model pointer is null falls through to an empty widget, so
 * callers get a widget in each case. No view is given a parent here, so the caller has to place it
 * in one.
 */
#include "TolmoShell/Views/ShellColumnFactory.h"

#include "TolmoCalendars/Views/CalendarSidebarView.h"
#include "TolmoCalendars/Views/WeekGridView.h"
#include "TolmoMail/Views/MailSidebarView.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMail/Views/MessageReaderView.h"
#include "TolmoSettings/Views/SettingsSidebar.h"
#include "TolmoSettings/Views/SettingsView.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/WindowCommands.h"
#include "TolmoTasks/Views/TasksView.h"

#include <QListWidget>
#include <QScrollArea>
#include <QTreeView>
#include <QWidget>

namespace tolmo {

QWidget* ShellColumnFactory::column(ShellContent content) const {
    switch (content) {
    case ShellContent::messageList:
        return new MessageListView(mail_.list);
    case ShellContent::readingPane:
        return new MessageReaderView(mail_.reader);
    case ShellContent::weekGrid:
        // The model pointers are tested on each call, so a surface without its model leaves the
        // switch and gets the empty widget below.
        if (others_.calendars)
            return new WeekGridView(*others_.calendars);
        break;
    case ShellContent::tasks:
        if (others_.tasks)
            return new TasksView(*others_.tasks);
        break;
    case ShellContent::settings:
        if (others_.settings)
            return settingsView(*others_.settings);
        break;
    case ShellContent::dayColumn:
    case ShellContent::invitations:
        break;
    }
    return new QWidget;
}

// The theme and the always-overlaid sidebar are the window's: the page writes through to them at once.
QWidget* ShellColumnFactory::settingsView(const SettingsParts& parts) const {
    // The callbacks below refer to the WindowCommands object itself and not to this factory, so it
    // is the commands that must outlive the settings page.
    auto& commands = commands_;
    Bound<ThemeChoice> theme{[&commands] { return commands.theme().choice(); },
                             [&commands](ThemeChoice choice) { commands.theme().setChoice(choice); },
                             &commands.theme().changes()};
    Bound<bool> overlay{[&commands] { return commands.shell().alwaysOverlay(); },
                        [&commands](bool overlay) { commands.shell().setAlwaysOverlay(overlay); },
                        &commands.shell().changes()};
    return new SettingsView(
        parts.model, parts.settings, parts.version, parts.supportFiles, std::move(theme), std::move(overlay),
        parts.shortcuts, [&commands] { commands.stepBackInSettings(); }, parts.accounts);
}

SidebarListView ShellColumnFactory::sidebarList(ShellSidebarContent content) const {
    switch (content) {
    case ShellSidebarContent::folders: {
        auto* view = new MailSidebarView(mail_.sidebar, mail_.chip, mail_.expansion, mail_.handlers);
        auto& tree = view->tree();
        // A rebuilt tree would otherwise scroll its chosen row into view after the remembered top row
        // was restored; the chosen row was in view when the user chose it.
        tree.setAutoScroll(false);
        // Unified rows all carry the id 0, so the sidebar names each row itself.
        auto rows = std::make_shared<ItemViewRows>(
            tree, [view](const QModelIndex& index) { return view->rowID(index); });
        // The row scroller is shared between the returned struct and the frames callback, so it
        // lives as long as either of them is kept.
        return {view, &tree, rows, [rows] { return rows->frames(); },
                [&tree] { return tree.model()->rowCount() > 0; }};
    }
    case ShellSidebarContent::calendars: {
        if (!others_.calendars)
            break;
        auto* view = new CalendarSidebarView(*others_.calendars);
        auto& area = view->scrollArea();
        // Frames are worked out from the area alone, so this callback needs no hold on the
        // scroller. The list counts as laid out once the inner widget has a height above 0.
        return {view, &area, std::make_shared<ScrollAreaRows>(area),
                [&area] { return SidebarRows::frames(area); },
                [&area] { return area.widget() && area.widget()->height() > 0; }};
    }
    case ShellSidebarContent::settings: {
        if (!others_.settings)
            break;
        auto* view = new SettingsSidebar(others_.settings->model, others_.settings->version);
        auto& list = view->list();
        auto rows = std::make_shared<ItemViewRows>(list, &SettingsSidebar::identity);
        return {view, &list, rows, [rows] { return rows->frames(); }, [&list] { return list.count() > 0; }};
    }
    }
    // The null area makes ShellSidebarList::build() stop before it creates a tracker, so the two
    // empty callbacks are not called from follow().
    return {new QWidget, nullptr, nullptr, {}, {}};
}

} // namespace tolmo
