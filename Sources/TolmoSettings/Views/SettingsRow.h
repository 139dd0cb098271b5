#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolmo {

// A row of a settings card: its label column on the left, its controls on the right, centred on each
// other. The label column is a title over optional lines of explanation in the secondary colour.
class SettingsRow : public QWidget {
public:
    SettingsRow(const QString& title, const QString& detail, QWidget* control, QWidget* parent = nullptr);
    SettingsRow(QWidget* label, QWidget* control, QWidget* parent = nullptr);

    // The column under the title, for lines a row adds (a refusal, "Not available yet").
    QVBoxLayout* labelColumn() const { return labelColumn_; }

    // A title in the row type role, over `detail` (none when empty), as a column of its own.
    static QWidget* label(const QString& title, const QString& detail);

private:
    QVBoxLayout* labelColumn_ = nullptr;
};

} // namespace tolmo
