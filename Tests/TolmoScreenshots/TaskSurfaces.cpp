// The tasks surface: two accounts' lists, the errands with notes, due dates, an untitled task and two done
// ones, and the failure line of each account whose task sync did not reach Google.

#include "Surfaces.h"
#include "TolmoTasks/Views/TasksView.h"
#include "TolmoTasksViewTests/SampleTasks.h"

#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

using testing::BusyLists;
using testing::SampleTasks;

class TasksHost : public QWidget {
public:
    TasksHost() {
        sample_.start(BusyLists::lists, BusyLists::errandTasks);
        testing::pumpUntil([&] { return sample_.library().failures().size() == 2; }, 3000);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new TasksView(sample_.library()));
    }
    QSize sizeHint() const override { return {820, 520}; }
    // The failure lines wrap, which would size the picture to their height rather than a window's.
    bool hasHeightForWidth() const override { return false; }

private:
    SampleTasks sample_;
    BusyLists lists_{sample_};
};

const Surface taskList{"tasks-list", [] { return std::make_unique<TasksHost>(); }};

} // namespace
} // namespace tolmo::screenshots
