/*
 * Shows the message rows or an empty state, and copies the selection between the list and the
 * source. After a new list has passed through the model, showState() picks the page and
 * selectViewerRow() finds the selected message's row again. The user's choice goes the other way
 * through listSelectionChanged(), and syncing_ keeps one direction from setting off the other. A
 * single-shot timer, started again each time it fires, gives the delegate the current time and
 * repaints the rows.
 */
#include "TolmoMail/Views/MessageListView.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoMail/Views/MessageListModel.h"
#include "TolmoMail/Views/MessageRowDelegate.h"

#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace tolmo {
namespace {

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Until the next minute starts, a little after it so the texts are computed inside it.
int millisecondsToNextMinute(double now) {
    // At 125.5 seconds this is 5.5, which leaves 54.5 seconds and gives 54520 milliseconds.
    // Exactly on a minute it is 0, and the wait is a full 60020.
    const double intoMinute = std::fmod(now, 60.0);
    return int(std::ceil((60.0 - intoMinute) * 1000)) + 20;
}

} // namespace

MessageListView::MessageListView(MessageListSource& source, QWidget* parent)
    : MessageListView(source, systemNow, parent) {}

MessageListView::MessageListView(MessageListSource& source, Clock clock, QWidget* parent)
    : QStackedWidget(parent), source_(source), clock_(std::move(clock)) {
    model_ = new MessageListModel(source_, this);
    delegate_ = new MessageRowDelegate(this);
    delegate_->setNow(clock_());

    empty_ = new EmptyStateView("tray", PlainText::of(noMailbox), this);
    list_ = new QListView(this);
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the list take one size for all rows, so the delegate must not give them different
    // heights.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setItemDelegate(delegate_);
    // A selected message that leaves the list stays the viewer's selection: the list choosing the next
    // row as its own is no choice of the user's. Connected before the list's own handlers, so first.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { syncing_ = true; });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { syncing_ = false; });
    list_->setModel(model_);
    list_->viewport()->setAutoFillBackground(false);
    addWidget(empty_);
    addWidget(list_);

    // setModel() gives the list its selection model, so this has to come after it.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MessageListView::listSelectionChanged);
    connect(new ChangeBridge(source_.scopeChanges(), this), &ChangeBridge::changed, this,
            &MessageListView::showState);
    // The model hears of a new list first (it subscribed first), so its rows are the new ones here.
    connect(new ChangeBridge(source_.messageChanges(), this), &ChangeBridge::changed, this, [this] {
        showState();
        selectViewerRow();
    });
    connect(new ChangeBridge(source_.selectionChanges(), this), &ChangeBridge::changed, this,
            &MessageListView::selectViewerRow);

    minute_ = new QTimer(this);
    minute_->setSingleShot(true);
    minute_->setTimerType(Qt::PreciseTimer);
    connect(minute_, &QTimer::timeout, this, &MessageListView::minutePassed);
    minute_->start(millisecondsToNextMinute(delegate_->now()));

    showState();
    selectViewerRow();
}

bool MessageListView::showsRows() const {
    return currentWidget() == list_;
}

void MessageListView::showState() {
    if (!source_.hasScope())
        empty_->setTitle(PlainText::of(noMailbox));
    else if (model_->rowCount() == 0)
        empty_->setTitle(PlainText::of(noMessages));
    setCurrentWidget(source_.hasScope() && model_->rowCount() > 0 ? static_cast<QWidget*>(list_) : empty_);
}

void MessageListView::selectViewerRow() {
    if (syncing_)
        return;
    const auto id = source_.selectedMessageID();
    const auto row = id ? model_->row(*id) : std::nullopt;
    auto& selection = *list_->selectionModel();
    const QModelIndex wanted = row ? model_->index(*row) : QModelIndex();
    // Nothing to do when the wanted row is already current and selected, or when no row is wanted
    // and none is current. Returning here also avoids scrolling the list back to a row the user
    // has scrolled away from.
    if (wanted == selection.currentIndex() && (!wanted.isValid() || selection.isSelected(wanted)))
        return;
    syncing_ = true;
    if (wanted.isValid()) {
        selection.setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(wanted);
    } else {
        // clear() drops the current index as well as the selection, which the test above relies
        // on. This also undoes the list's own move to a neighbour when the selected message has
        // gone.
        selection.clear();
    }
    syncing_ = false;
}

void MessageListView::listSelectionChanged() {
    if (syncing_)
        return;
    const auto selected = list_->selectionModel()->selectedIndexes();
    // Stays empty when nothing is selected, and that is passed on too, so clearing the list's
    // selection clears the viewer's.
    std::optional<std::int64_t> id;
    if (!selected.isEmpty())
        id = model_->id(selected.first().row());
    if (id == source_.selectedMessageID())
        return;
    // Should the source's change lead back to selectViewerRow() during the call, the flag stops it
    // there.
    syncing_ = true;
    source_.setSelectedMessageID(id);
    syncing_ = false;
}

void MessageListView::minutePassed() {
    delegate_->setNow(clock_());
    list_->viewport()->update();
    // The wait is worked out from the clock each time instead of being a fixed minute, so a late
    // timer does not push the following ones back.
    minute_->start(millisecondsToNextMinute(delegate_->now()));
}

} // namespace tolmo
