#pragma once

#include "TolmoTasks/TaskLibrary.h"

#include <QWidget>
#include <map>
#include <vector>

class QLineEdit;
class QListView;
class QListWidget;
class QStackedWidget;
class QStandardItemModel;
class QVBoxLayout;

namespace tolmo {

class EmptyStateView;
class NoticeLine;
class TaskRowDelegate;

// The tasks surface: the task lists of every account in one column; beside it the "New task" field, the
// selected list's tasks with a control that completes or reopens each, and a line per account whose last
// task sync failed. Every change goes through the library; the field shows the library's new-task text,
// which stays when an add fails.
class TasksView : public QWidget {
    Q_OBJECT

public:
    // The library outlives the view.
    explicit TasksView(TaskLibrary& library, QWidget* parent = nullptr);
    ~TasksView() override;

    QListWidget& lists() const { return *lists_; }
    QLineEdit& newTaskField() const { return *field_; }
    QListView& tasks() const { return *tasks_; }
    QStandardItemModel& taskModel() const { return *taskModel_; }
    const TaskRowDelegate& rowDelegate() const { return *delegate_; }
    bool showsNoTasks() const;
    std::vector<const NoticeLine*> failureLines() const;

private:
    void refresh();
    void rebuildLists();
    void rebuildTasks();
    void rebuildFailures();
    void listChosen();

    TaskLibrary& library_;
    QListWidget* lists_;
    QLineEdit* field_;
    QStackedWidget* stack_;
    EmptyStateView* noTasks_;
    QListView* tasks_;
    QStandardItemModel* taskModel_;
    TaskRowDelegate* delegate_;
    QVBoxLayout* failures_;
    std::vector<NoticeLine*> failureLines_;
    std::vector<TaskListRecord> shownLists_;
    std::vector<TaskRecord> shownTasks_;
    std::map<std::int64_t, std::string> shownFailures_;
    bool syncing_ = false; // the column is being set from the library: nothing goes back to it
};

} // namespace tolmo
