/*
 * Paints one candidate as a single line of text, from the two edges inward. setCandidate stores
 * what to show and schedules a repaint; paintEvent then works out each position afresh from the
 * widget's present size. The reason is placed first, at the right, the name next, at the left, and
 * the title gets what remains between them, so a narrow row loses its title first.
 */
#include "TolmoCommandBar/Views/CommandCandidateRow.h"

#include "TolmoCommandBar/Views/CommandBarStyle.h"

#include <QPainter>
#include <algorithm>

namespace tolmo {
namespace {

constexpr int horizontalInset = 16;
constexpr int verticalInset = 6;
constexpr int spacing = 10;
constexpr int nameWidth = 90;
constexpr double radius = 8;
constexpr double unavailableOpacity = 0.55;

QString plain(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CommandCandidateRow::CommandCandidateRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CommandCandidateRow::setCandidate(const CommandCandidate& candidate, bool highlighted) {
    // An equal candidate with the same highlight schedules no repaint, so a list may be set again
    // in full at little cost.
    if (candidate == candidate_ && highlighted == highlighted_)
        return;
    candidate_ = candidate;
    highlighted_ = highlighted;
    update();
}

QSize CommandCandidateRow::sizeHint() const {
    QFontMetrics name(CommandBarStyle::medium(font()));
    // The width covers the name column only, 90 + 2 * 16 = 122; the title gets whatever more the
    // layout gives.
    return {nameWidth + 2 * horizontalInset,
            std::max(name.height(), fontMetrics().height()) + 2 * verticalInset};
}

void CommandCandidateRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlighted_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CommandBarStyle::accent(*this, 0.14));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    // Set after the tint is drawn, so the highlight keeps its strength and only the texts are
    // dimmed.
    if (candidate_.unavailableReason)
        painter.setOpacity(unavailableOpacity);

    QRect content = rect().adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    QFont nameFont = CommandBarStyle::medium(font());
    QFontMetrics nameMetrics(nameFont);
    QFontMetrics titleMetrics(font());
    // The texts share the first line's baseline.
    int baseline = content.top() + std::max(nameMetrics.ascent(), titleMetrics.ascent());
    int left = content.left();
    int right = content.right();

    if (candidate_.unavailableReason) {
        QFont reasonFont = CommandBarStyle::callout();
        QFontMetrics reasonMetrics(reasonFont);
        // At most half the content width, so that a long reason cannot push out the name.
        auto reason = reasonMetrics.elidedText(plain(*candidate_.unavailableReason), Qt::ElideRight,
                                               content.width() / 2);
        int width = reasonMetrics.horizontalAdvance(reason);
        painter.setFont(reasonFont);
        painter.setPen(CommandBarStyle::tertiary(*this));
        painter.drawText(QPoint(right - width, baseline), reason);
        right -= width + spacing;
    }

    auto name = nameMetrics.elidedText(plain(candidate_.name), Qt::ElideRight, std::max(0, right - left));
    painter.setFont(nameFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(left, baseline), name);
    // A short name still takes 90, which lines up the titles of different rows; a name 120 wide
    // starts its title at 130.
    left += std::max(nameWidth, nameMetrics.horizontalAdvance(name)) + spacing;

    if (left < right) {
        auto title = titleMetrics.elidedText(plain(candidate_.title), Qt::ElideRight, right - left);
        painter.setFont(font());
        painter.setPen(CommandBarStyle::secondary(*this));
        painter.drawText(QPoint(left, baseline), title);
    }
}

} // namespace tolmo
