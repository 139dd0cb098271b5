#pragma once

#include <QString>
#include <QWidget>

namespace tolmo {

// One laid chip: its text, as plain text, on a rounded tint of the accent colour. Not clickable.
class CommandChipView : public QWidget {
    Q_OBJECT

public:
    explicit CommandChipView(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace tolmo
