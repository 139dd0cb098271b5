#pragma once

#include <QWidget>
#include <vector>

class QPushButton;

namespace tolmo {

class ShortcutSettingsRow;
class ShortcutsSectionModel;

// The Shortcuts page: every binding in force, group by group in cards, each with its keys to add, remove
// or reset, and "Reset All…". Built again from the model whenever the bindings, the waiting row or the
// refusal change; leaving the page ends a wait and keeps the refusal.
class ShortcutsSection : public QWidget {
public:
    // `model` outlives the page.
    explicit ShortcutsSection(ShortcutsSectionModel& model, QWidget* parent = nullptr);
    // The pane builds a new page for each section it shows: the old one going is the page disappearing.
    ~ShortcutsSection() override;

    QPushButton& resetAll() const { return *resetAll_; }
    const std::vector<ShortcutSettingsRow*>& rows() const { return rows_; }
    const ShortcutSettingsRow* row(const std::string& id) const;
    std::vector<std::string> cardTitles() const { return cardTitles_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    ShortcutsSectionModel& model_;
    QPushButton* resetAll_;
    QWidget* cards_ = nullptr;
    bool rebuildQueued_ = false;
    std::vector<ShortcutSettingsRow*> rows_;
    std::vector<std::string> cardTitles_;
};

} // namespace tolmo
