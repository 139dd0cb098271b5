#pragma once

#include <QWidget>
#include <string_view>

class QLabel;

namespace tolmo {

// What a column shows while it has nothing to show: a large symbol over a title, centred.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    EmptyStateView(std::string_view symbol, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

private:
    QLabel* title_;
};

} // namespace tolmo
