/*
 * Builds the tasks page, with the lists on the left and, on the right, the new-task field above
 * the tasks and the failure notices. User actions go to TaskLibrary; its change signal runs
 * refresh(), which compares the library with the copies last shown and rebuilds the parts that
 * differ. syncing_ is set while code changes the list selection, so that listChosen() does not
 * take it for a click. The delegate reports row numbers, so the task model and shownTasks_ must
 * always be filled together and in the same order.
 */
#include "TolmoTasks/Views/TasksView.h"

#include "TolmoCalendars/CalendarFormats.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoCommon/Views/NoticeLine.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoTasks/Views/TaskRowDelegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using SystemStyle::TextStyle;

constexpr std::string_view listsTitle = "Lists";
constexpr std::string_view newTaskPlaceholder = "New task";
constexpr std::string_view noTasksTitle = "No Tasks";
constexpr int listsWidth = 240;
constexpr int failureLineCount = 3;
constexpr int listIDRole = Qt::UserRole + 1;

// One format for every row of every view: the pattern generator is built once.
const CalendarFormats& dueFormats() {
    // A function-local static lives until the program ends, so the reference each delegate keeps
    // stays valid.
    static const CalendarFormats formats(CalendarDays::current());
    return formats;
}

// A symbol in the secondary colour of the palette in force when it paints, so it follows the theme.
class SecondarySymbol : public QWidget {
public:
    // Keeps a view of the symbol's name, not a copy, so the text must outlive the widget, as a
    // string literal does.
    SecondarySymbol(std::string_view symbol, int size, QWidget* parent) : QWidget(parent), symbol_(symbol) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        ViewIcons::symbol(symbol_, SystemStyle::secondary(*this)).paint(&painter, rect());
    }

private:
    std::string_view symbol_;
};

QFrame* verticalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedWidth(1);
    return line;
}

} // namespace

// The library is held by reference and must outlive the view. The connections come after the
// widgets they join, and the first refresh() last, when everything it fills exists.
TasksView::TasksView(TaskLibrary& library, QWidget* parent) : QWidget(parent), library_(library) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* column = new QWidget(this);
    column->setFixedWidth(listsWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(8, 10, 8, 8);
    columnLayout->setSpacing(4);
    auto* heading = PlainText::label(PlainText::of(listsTitle), column);
    heading->setFont(SystemStyle::font(TextStyle::caption, QFont::DemiBold));
    heading->setContentsMargins(8, 0, 0, 0);
    heading->setForegroundRole(QPalette::PlaceholderText); // follows the palette when the theme changes
    columnLayout->addWidget(heading);
    lists_ = new QListWidget(column);
    lists_->setFrameShape(QFrame::NoFrame);
    lists_->setSelectionMode(QAbstractItemView::SingleSelection);
    lists_->viewport()->setAutoFillBackground(false);
    lists_->setIconSize(QSize(16, 16));
    columnLayout->addWidget(lists_, 1);
    layout->addWidget(column);
    layout->addWidget(verticalDivider(this));

    auto* pane = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    auto* newTask = new QHBoxLayout;
    newTask->setContentsMargins(12, 12, 12, 12);
    newTask->addWidget(new SecondarySymbol("plus.circle", 18, pane));
    field_ = new QLineEdit(pane);
    field_->setPlaceholderText(PlainText::of(newTaskPlaceholder));
    // A plain field: no frame and no ground of its own, over the pane.
    field_->setFrame(false);
    QPalette plain = field_->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(plain);
    newTask->addWidget(field_, 1);
    paneLayout->addLayout(newTask);
    paneLayout->addWidget(new Hairline(pane));

    // Two pages, of which refresh() shows one: the empty state or the task list.
    stack_ = new QStackedWidget(pane);
    noTasks_ = new EmptyStateView("checklist", PlainText::of(noTasksTitle), stack_);
    tasks_ = new QListView(stack_);
    tasks_->setFrameShape(QFrame::NoFrame);
    // Rows are neither selected nor focused; the one thing to click is the control that the
    // delegate handles.
    tasks_->setSelectionMode(QAbstractItemView::NoSelection);
    tasks_->setFocusPolicy(Qt::NoFocus);
    tasks_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Wrapped titles and notes give rows different heights; with uniform sizes the view would
    // apply one row's size to all.
    tasks_->setUniformItemSizes(false);
    // Lays the rows out again when the view is resized, since their heights depend on the width.
    tasks_->setResizeMode(QListView::Adjust);
    tasks_->viewport()->setAutoFillBackground(false);
    taskModel_ = new QStandardItemModel(this);
    tasks_->setModel(taskModel_);
    delegate_ = new TaskRowDelegate(dueFormats(), tasks_);
    tasks_->setItemDelegate(delegate_);
    stack_->addWidget(noTasks_);
    stack_->addWidget(tasks_);
    paneLayout->addWidget(stack_, 1);
    failures_ = new QVBoxLayout;
    failures_->setContentsMargins(0, 0, 0, 0);
    failures_->setSpacing(0);
    paneLayout->addLayout(failures_);
    layout->addWidget(pane, 1);

    connect(lists_, &QListWidget::currentItemChanged, this, &TasksView::listChosen);
    // textEdited is sent for the user's typing but not for setText(), so the text refresh() puts
    // in the field does not come back here as an edit.
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { library_.setNewTaskTitle(text.toStdString()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { library_.addNewTask(); });
    // The row is an index into shownTasks_, the copy the model was filled from; one outside it is
    // ignored.
    connect(delegate_, &TaskRowDelegate::toggleRequested, this, [this](int row) {
        if (row >= 0 && std::size_t(row) < shownTasks_.size())
            library_.toggle(shownTasks_[std::size_t(row)]);
    });
    connect(new ChangeBridge(library.changes(), this), &ChangeBridge::changed, this, &TasksView::refresh);
    // The signal tells of changes alone, so what the library already holds is fetched here.
    refresh();
}

TasksView::~TasksView() = default;

bool TasksView::showsNoTasks() const {
    return stack_->currentWidget() == noTasks_;
}

// The pointers are good until the next rebuildFailures(), which deletes the lines.
std::vector<const NoticeLine*> TasksView::failureLines() const {
    return {failureLines_.begin(), failureLines_.end()};
}

// Brings the page in line with the library and can run at any time, as parts that already match
// are left alone. The lists come first, because rebuilding them discards the items among which the
// selected one is then looked up.
void TasksView::refresh() {
    if (library_.lists() != shownLists_)
        rebuildLists();
    // setCurrentItem() emits currentItemChanged, which would otherwise send the library's own
    // selection back to it as a choice.
    syncing_ = true;
    QListWidgetItem* wanted = nullptr;
    // The selected id is optional: when empty it equals no row's id, so `wanted` stays null and
    // the selection is cleared below.
    for (int row = 0; row < lists_->count(); ++row)
        if (library_.selectedListID() == lists_->item(row)->data(listIDRole).toLongLong())
            wanted = lists_->item(row);
    if (lists_->currentItem() != wanted)
        lists_->setCurrentItem(wanted);
    if (!wanted)
        lists_->clearSelection();
    syncing_ = false;

    if (library_.tasks() != shownTasks_)
        rebuildTasks();
    // By now shownTasks_ equals the library's tasks, rebuilt or not. The cast gives both branches
    // a common type, which ?: needs for two unrelated pointers.
    stack_->setCurrentWidget(shownTasks_.empty() ? static_cast<QWidget*>(noTasks_) : tasks_);
    if (library_.failures() != shownFailures_)
        rebuildFailures();
    const QString title = QString::fromStdString(library_.newTaskTitle());
    // setText() moves the cursor to the end, so calling it with unchanged text would disturb
    // someone typing in the middle of a title.
    if (field_->text() != title)
        field_->setText(title);
}

// Clearing the widget changes its current item, so syncing_ is set here too. It is false again on
// return, which is why refresh() sets it anew before selecting.
void TasksView::rebuildLists() {
    syncing_ = true;
    shownLists_ = library_.lists();
    lists_->clear();
    const QIcon icon = ViewIcons::symbol("checklist");
    for (const auto& list : shownLists_) {
        // A list without an id gets no row, so widget rows need not match positions in
        // shownLists_. Each item carries its list's id for that reason.
        if (!list.id)
            continue;
        auto* item = new QListWidgetItem(icon, PlainText::of(list.name), lists_);
        item->setData(listIDRole, qlonglong(*list.id));
    }
    syncing_ = false;
}

// Every task gets a row, with none skipped, so row n is shownTasks_[n]; leaving one out would make
// a click toggle another task.
void TasksView::rebuildTasks() {
    shownTasks_ = library_.tasks();
    taskModel_->clear();
    for (const auto& task : shownTasks_) {
        auto* item = new QStandardItem;
        item->setData(PlainText::of(task.title), TaskRowDelegate::titleRole);
        if (task.notes && !task.notes->empty())
            item->setData(PlainText::of(*task.notes), TaskRowDelegate::notesRole);
        item->setData(task.isCompleted, TaskRowDelegate::completedRole);
        // Left unset without a date, which the delegate reads as no due text; storing 0 instead
        // would show a day in 1970.
        if (task.dueAt)
            item->setData(*task.dueAt, TaskRowDelegate::dueRole);
        item->setEditable(false);
        taskModel_->appendRow(item);
    }
}

void TasksView::rebuildFailures() {
    shownFailures_ = library_.failures();
    // takeAt() hands over the layout item without deleting it or its widget, so both are deleted
    // here, the widget first because it is reached through the item. The notice line goes with its
    // padded parent, and the pointers kept to it are cleared straight after.
    while (QLayoutItem* item = failures_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    failureLines_.clear();
    // By account id, as the map holds them.
    for (const auto& [accountID, sentence] : shownFailures_) {
        auto* padded = new QWidget(this);
        auto* inset = new QHBoxLayout(padded);
        inset->setContentsMargins(10, 10, 10, 10);
        auto* line =
            new NoticeLine("exclamationmark.triangle", PlainText::of(sentence), failureLineCount, padded);
        inset->addWidget(line);
        failures_->addWidget(padded);
        failureLines_.push_back(line);
    }
}

// Passes on a choice made by the user. Changes made by code are filtered out by syncing_, and a
// null current item means there is nothing to choose.
void TasksView::listChosen() {
    if (syncing_)
        return;
    const QListWidgetItem* item = lists_->currentItem();
    if (!item)
        return;
    const std::int64_t id = item->data(listIDRole).toLongLong();
    if (library_.selectedListID() != id)
        library_.select(id);
}

} // namespace tolmo
