#include "TolmoShell/Views/ShellColumnFactory.h"

#include "TolmoCalendars/Views/WeekGridView.h"
#include "TolmoMail/Views/MailSidebarView.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMail/Views/MessageReaderView.h"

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
        if (others_.calendars)
            return new WeekGridView(*others_.calendars);
        break;
    case ShellContent::tasks:
    case ShellContent::settings:
    case ShellContent::dayColumn:
    case ShellContent::invitations:
        break;
    }
    return new QWidget;
}

SidebarListView ShellColumnFactory::sidebarList(ShellSidebarContent content) const {
    switch (content) {
    case ShellSidebarContent::folders: {
        auto* view = new MailSidebarView(mail_.sidebar, mail_.chip, mail_.expansion, mail_.handlers);
        // Unified rows all carry the id 0, so the sidebar names each row itself.
        auto identify = [view](const QModelIndex& index) { return view->rowID(index); };
        return {view, &view->tree(), identify};
    }
    case ShellSidebarContent::calendars:
    case ShellSidebarContent::settings:
        break;
    }
    return {new QWidget, nullptr, {}};
}

} // namespace tolmo
