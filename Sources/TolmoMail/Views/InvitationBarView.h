#pragma once

#include "TolmoMail/Reading/InvitationBarText.h"
#include "TolmoMail/Views/BarGround.h"

#include <array>

class QProgressBar;
class QPushButton;

namespace tolmo {

class ReaderLabel;

// The bar of an invitation that asks for an answer: its title, start and the answer given, and the three
// answer buttons, the given one filled with the accent colour, all of them disabled while an answer is
// being sent, with a small progress indicator after them.
class InvitationBarView : public BarGround {
    Q_OBJECT

public:
    explicit InvitationBarView(QWidget* parent = nullptr);

    void show(const InvitationBarText& text, const std::optional<std::string>& response, bool isAnswering);

    const ReaderLabel& title() const { return *title_; }
    const ReaderLabel& start() const { return *start_; }
    const ReaderLabel& answer() const { return *answer_; }
    QPushButton& button(std::size_t index) const { return *buttons_[index]; }
    // The button of the stored response; none without one of the three.
    const QPushButton* prominent() const { return prominent_; }
    const QProgressBar& progress() const { return *progress_; }

signals:
    // The attendee status of the pressed button.
    void answered(const QString& status);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintButtons();

    ReaderLabel* title_;
    ReaderLabel* start_;
    ReaderLabel* answer_;
    std::array<QPushButton*, InvitationBarText::answers.size()> buttons_{};
    QPushButton* prominent_ = nullptr;
    QProgressBar* progress_;
};

} // namespace tolmo
