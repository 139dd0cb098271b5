#pragma once

#include <QWidget>
#include <string_view>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolmo {

// What a column shows while it has nothing to show: a large symbol over a title, centred, and below them
// a description and a button when the state has them.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    EmptyStateView(std::string_view symbol, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setDescription(const QString& description);
    QPushButton* addButton(const QString& title);

private:
    QVBoxLayout* layout_;
    QLabel* title_;
};

} // namespace tolmo
