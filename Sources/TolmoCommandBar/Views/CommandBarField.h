#pragma once

#include <QLineEdit>

namespace tolmo {

class CommandBarModel;

// The bar's text field. It handles the bar's keys itself, each as one call of the model: Tab (caught
// before Qt's focus chain, so the focus never leaves the field), the arrows, Backspace in an empty field
// and Return. Every other key edits the text; Escape is left to the window's key road.
class CommandBarField : public QLineEdit {
public:
    CommandBarField(CommandBarModel& model, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CommandBarModel& model_;
};

} // namespace tolmo
