#pragma once

#include <QWidget>

namespace tolmo {

struct WeekGridContext;

// The "all-day" row: under each day head a stack of compact chips, one per all-day event covering the day;
// the row is as tall as the fullest day's stack.
class AllDayRow : public QWidget {
    Q_OBJECT

public:
    static constexpr std::string_view label = "all-day";

    AllDayRow(const WeekGridContext& context, QWidget* parent = nullptr);

    void setTrailingInset(int inset);
    // To be called when the week or its events change: the height follows the fullest day.
    void refresh();
    QSize sizeHint() const override;
    // The chips' frames with their events' titles, in drawing order (what a test or a reader of the row
    // sees).
    std::vector<std::pair<QRectF, std::string>> chips() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const WeekGridContext& context_;
    int trailingInset_ = 0;
    std::size_t fullest_ = 0;
};

} // namespace tolmo
