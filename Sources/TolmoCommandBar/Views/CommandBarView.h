#pragma once

#include "TolmoCommandBar/CommandChip.h"

#include <QWidget>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tolmo {

class ChangeBridge;
class CommandBarField;
class CommandBarModel;
class CommandCandidateRow;

// The floating panel of the command bar over its model: the line of laid chips and the text field, the
// one-line refusal under it, and the first candidates. It keeps no state of its own; every key it
// handles is one call of the model, and it shows what the model holds whenever that changes. The window
// places it, with 14 pixels above it, and gives it the focus (its field takes it) when it is shown.
class CommandBarView : public QWidget {
public:
    static constexpr int panelWidth = 580;
    // Room around the panel for its shadow, inside this widget.
    static constexpr int shadowMargin = 24;

    explicit CommandBarView(CommandBarModel& model, QWidget* parent = nullptr);
    ~CommandBarView() override;

    CommandBarField& field() const { return *field_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showChips();
    // The secondary texts and symbols, again whenever the palette changes (light and dark).
    void applyColours();

    CommandBarModel& model_;
    QWidget* panel_;
    QHBoxLayout* line_;
    QLabel* lineSymbol_;
    CommandBarField* field_;
    QWidget* refusal_;
    QLabel* refusalSymbol_;
    QLabel* refusalText_;
    QFrame* divider_;
    QWidget* list_;
    std::vector<CommandCandidateRow*> rows_;
    std::vector<CommandChip> shownChips_;
    ChangeBridge* changes_;
};

} // namespace tolmo
