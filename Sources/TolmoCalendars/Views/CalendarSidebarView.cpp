#include "TolmoCalendars/Views/CalendarSidebarView.h"

#include "TolmoCalendars/Views/CalendarColour.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/NoticeLine.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SidebarRows.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>

namespace tolmo {
namespace {

constexpr std::string_view calendarsTitle = "Calendars";
constexpr std::string_view monthRow = "month";
constexpr int swatchSize = 12;
constexpr int failureLines = 3;

QIcon swatch(const QColor& colour, qreal scale) {
    QPixmap pixmap(QSize(swatchSize, swatchSize) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, swatchSize, swatchSize), 4, 4);
    painter.fillPath(shape, colour);
    return QIcon(pixmap);
}

// A calendar's checkbox whose name is cut to the one line it has.
class CalendarBox : public QCheckBox {
public:
    CalendarBox(const QString& name, QWidget* parent) : QCheckBox(parent), name_(name) {
        setText(name_);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QCheckBox::resizeEvent(event);
        // The indicator, the swatch and their spacing come before the text.
        const int taken = QCheckBox::sizeHint().width() - fontMetrics().horizontalAdvance(text());
        setText(fontMetrics().elidedText(name_, Qt::ElideRight, std::max(0, width() - taken)));
    }

private:
    QString name_;
};

// Qt's month calendar heads itself with a bar in the selection colour and paints weekends red; a sidebar's
// month is quieter: the bar on the window's ground with our chevrons, every day in the text colour.
void plainMonth(QCalendarWidget& month, const QColor& text) {
    // Qt gives the bar and its buttons palettes of their own, and writes the month and year in the
    // selection's text colour, meant for its selection-coloured bar. On the window's ground they take the
    // window's text colour, set again whenever the theme changes the palette.
    if (auto* bar = month.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette palette;
        palette.setColor(QPalette::HighlightedText, text);
        bar->setPalette(palette);
        bar->setBackgroundRole(QPalette::Window);
        for (auto* child : bar->findChildren<QWidget*>()) {
            child->setPalette(QPalette());
            if (auto* button = qobject_cast<QToolButton*>(child))
                button->setAutoRaise(true);
        }
    }
    if (auto* previous = month.findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(ViewIcons::symbol("chevron.left"));
    if (auto* next = month.findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(ViewIcons::symbol("chevron.right"));
    const QTextCharFormat weekday = month.weekdayTextFormat(Qt::Monday);
    for (auto day : {Qt::Saturday, Qt::Sunday})
        month.setWeekdayTextFormat(day, weekday);
}

// Qt's month is Gregorian whatever the user's calendar: dates cross between the two in the user's zone.
std::unique_ptr<icu::GregorianCalendar> gregorianIn(const CalendarDays& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    return std::make_unique<icu::GregorianCalendar>(calendar.calendar().getTimeZone(), status);
}

} // namespace

CalendarSidebarView::CalendarSidebarView(CalendarLibrary& library, QWidget* parent)
    : QWidget(parent), library_(library) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_);

    auto* content = new QWidget(scroll_);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    month_ = new QCalendarWidget(content);
    month_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    month_->setGridVisible(false);
    plainMonth(*month_, palette().color(QPalette::WindowText));
    SidebarRows::mark(*month_, SidebarRowID(std::string(monthRow)));
    column->addWidget(month_);
    auto* heading = PlainText::label(PlainText::of(calendarsTitle), content);
    heading->setFont(SystemStyle::font(SystemStyle::TextStyle::caption, QFont::DemiBold));
    heading->setForegroundRole(QPalette::PlaceholderText);
    heading->setContentsMargins(2, 8, 0, 0);
    column->addWidget(heading);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(2);
    column->addLayout(rows_);
    failure_ = new NoticeLine("exclamationmark.triangle", {}, failureLines, content);
    column->addWidget(failure_);
    column->addStretch(1);
    scroll_->setWidget(content);

    connect(month_, &QCalendarWidget::selectionChanged, this, [this] {
        if (!syncing_)
            dayPicked(month_->selectedDate());
    });
    connect(new ChangeBridge(library.changes(), this), &ChangeBridge::changed, this,
            &CalendarSidebarView::refresh);
    refresh();
}

void CalendarSidebarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        plainMonth(*month_, palette().color(QPalette::WindowText));
}

std::vector<QCheckBox*> CalendarSidebarView::calendarBoxes() const {
    return boxes_;
}

const NoticeLine* CalendarSidebarView::failureLine() const {
    return failure_->isHidden() ? nullptr : failure_;
}

QDate CalendarSidebarView::dateOf(double time, const CalendarDays& calendar) {
    const auto fields = gregorianIn(calendar);
    UErrorCode status = U_ZERO_ERROR;
    fields->setTime(time * 1000, status);
    const int year = fields->get(UCAL_EXTENDED_YEAR, status);
    const int month = fields->get(UCAL_MONTH, status) + 1;
    const int day = fields->get(UCAL_DATE, status);
    return U_SUCCESS(status) ? QDate(year, month, day) : QDate();
}

std::optional<double> CalendarSidebarView::startOf(const QDate& date, const CalendarDays& calendar) {
    if (!date.isValid())
        return std::nullopt;
    const auto fields = gregorianIn(calendar);
    fields->clear();
    fields->set(UCAL_EXTENDED_YEAR, date.year());
    fields->set(UCAL_MONTH, date.month() - 1);
    fields->set(UCAL_DATE, date.day());
    UErrorCode status = U_ZERO_ERROR;
    const double milliseconds = fields->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return calendar.startOfDay(milliseconds / 1000);
}

void CalendarSidebarView::refresh() {
    const CalendarDays calendar = library_.currentCalendar();
    syncing_ = true;
    // ICU counts weekdays from Sunday as 1, Qt from Monday as 1.
    const int first = calendar.calendar().getFirstDayOfWeek();
    month_->setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(first == UCAL_SUNDAY ? 7 : first - 1));
    const QDate weekStart = dateOf(library_.weekStart(), calendar);
    if (month_->selectedDate() != weekStart)
        month_->setSelectedDate(weekStart);
    syncing_ = false;

    if (library_.calendars() != shown_)
        rebuildCalendars();
    const auto failure = library_.failure();
    failure_->setText(failure ? PlainText::of(*failure) : QString());
    failure_->setVisible(failure.has_value());
}

void CalendarSidebarView::rebuildCalendars() {
    shown_ = library_.calendars();
    for (QCheckBox* box : boxes_)
        delete box;
    boxes_.clear();
    for (const auto& record : shown_) {
        auto* box = new CalendarBox(PlainText::of(record.name), rows_->parentWidget());
        box->setIcon(swatch(CalendarColour::of(record.colour, *this), devicePixelRatioF()));
        box->setIconSize(QSize(swatchSize, swatchSize));
        box->setChecked(record.isShown);
        if (record.id)
            SidebarRows::mark(*box, SidebarRowID(*record.id));
        // The box follows the store: it shows the new value once the library brings it.
        connect(box, &QCheckBox::clicked, this, [this, box, record](bool shown) {
            box->setChecked(record.isShown);
            library_.setShown(shown, record);
        });
        rows_->addWidget(box);
        boxes_.push_back(box);
    }
}

void CalendarSidebarView::dayPicked(const QDate& date) {
    if (const auto start = startOf(date, library_.currentCalendar()))
        library_.showWeek(*start);
    // The library's week is the picked day's week: the picker marks its first day.
    refresh();
}

} // namespace tolmo
