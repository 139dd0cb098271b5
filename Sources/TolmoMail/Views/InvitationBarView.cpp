/*
 * Builds the bar once and refills it through show(), which sets the texts, the enabled state and
 * the button that stands out. A click only emits that button's status; the bar itself changes when
 * show() is called again. paintButtons() turns the choice into palettes and the `filled` flag that
 * AnswerButton reads when it paints, and it runs after each show() and each palette change.
 */
#include "TolmoMail/Views/InvitationBarView.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoMail/Views/ReaderFonts.h"
#include "TolmoMail/Views/ReaderLabel.h"
#include "TolmoMail/Views/SymbolView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {
namespace {

constexpr int sideInset = 16;
constexpr int edgeInset = 10;
constexpr int spacing = 8;
constexpr int progressWidth = 48;
constexpr int progressHeight = 6;
constexpr double corner = 4;

// An answer button; the given answer is drawn filled with its palette's button colour, where the style
// would only tint its gradient.
class AnswerButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    bool filled = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        // A disabled button is left to the style, so while an answer is being sent the given one
        // looks as inactive as the others.
        if (!filled || !isEnabled()) {
            QPushButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = palette().color(QPalette::Button);
        if (isDown())
            fill = fill.darker(115);
        painter.setBrush(fill);
        // Half a pixel in on each side keeps the smoothed edge inside the widget: 80 by 24 is
        // drawn as 79 by 23.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
        painter.setPen(palette().color(QPalette::ButtonText));
        // Reads ampersands as button text does: a single one marks the mnemonic, a doubled one is
        // drawn as one.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
};

} // namespace

InvitationBarView::InvitationBarView(QWidget* parent) : BarGround(parent) {
    // Set first, since the symbol's size below is taken from this font's metrics.
    setFont(ReaderFonts::body());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(sideInset, edgeInset, sideInset, edgeInset);
    rows->setSpacing(spacing);

    auto* first = new QHBoxLayout;
    first->setSpacing(spacing);
    first->addWidget(new SymbolView("calendar.badge.clock", fontMetrics().height() + 2, QIcon::Normal, this),
                     0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    title_ = new ReaderLabel(1, this);
    title_->setFont(ReaderFonts::medium(ReaderFonts::body()));
    start_ = new ReaderLabel(1, this);
    answer_ = new ReaderLabel(1, this);
    for (auto* caption : {start_, answer_}) {
        caption->setFont(ReaderFonts::caption());
        caption->setSecondary(true);
    }
    for (auto* line : {title_, start_, answer_})
        lines->addWidget(line);
    first->addLayout(lines, 1);
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(spacing);
    // The array is sized from the answers, so one index fits both, and the buttons stand in the
    // answers' order, which show() relies on.
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        const auto& answer = InvitationBarText::answers[index];
        auto* button = buttons_[index] =
            new AnswerButton(PlainText::title(PlainText::of(answer.title)), this);
        second->addWidget(button);
        const QString status = PlainText::of(answer.status);
        connect(button, &QPushButton::clicked, this, [this, status] { emit answered(status); });
    }
    progress_ = new QProgressBar(this);
    // An equal minimum and maximum of 0 makes the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(progressWidth, progressHeight);
    second->addWidget(progress_, 0, Qt::AlignVCenter);
    second->addStretch(1);
    rows->addLayout(second);
}

void InvitationBarView::show(const InvitationBarText& text, const std::optional<std::string>& response,
                             bool isAnswering) {
    title_->setFullText(PlainText::of(text.title));
    start_->setFullText(text.start ? PlainText::of(*text.start) : QString());
    // A hidden line takes no room in the layout, so a missing start leaves no gap.
    start_->setVisible(text.start.has_value());
    answer_->setFullText(text.answer ? PlainText::of(*text.answer) : QString());
    answer_->setVisible(text.answer.has_value());
    const auto* chosen = InvitationBarText::chosen(response);
    // The pointer leads into the answers array, so its distance from the start is the index: the
    // second answer gives 1 and so buttons_[1]. No match leaves no button prominent.
    prominent_ = chosen ? buttons_[std::size_t(chosen - InvitationBarText::answers.data())] : nullptr;
    for (auto* button : buttons_)
        button->setEnabled(!isAnswering);
    progress_->setVisible(isAnswering);
    paintButtons();
}

void InvitationBarView::changeEvent(QEvent* event) {
    BarGround::changeEvent(event);
    // The buttons carry palettes of their own, so they have to be derived again from the bar's new
    // one. Setting a child's palette sends the bar no such event, so this does not loop.
    if (event->type() == QEvent::PaletteChange)
        paintButtons();
}

// The given answer is filled with the accent colour; the others keep the palette's own buttons.
void InvitationBarView::paintButtons() {
    for (auto* button : buttons_) {
        // Starts from the bar's palette, not the button's, so a button that is no longer the given
        // answer loses its accent.
        QPalette own = palette();
        if (button == prominent_) {
            const QColor accent = ViewTokens::colour(DesignTokens::Palette::accent, *this);
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                own.setColor(group, QPalette::Button, accent);
                own.setColor(group, QPalette::ButtonText, Qt::white);
            }
        }
        button->setPalette(own);
        // The cast holds because the constructor fills the array with AnswerButton objects only.
        static_cast<AnswerButton*>(button)->filled = button == prominent_;
        // Qt knows nothing of the `filled` flag, so the repaint is asked for here.
        button->update();
    }
}

} // namespace tolmo
