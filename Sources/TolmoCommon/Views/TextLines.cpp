/*
 * Breaks text into a limited number of lines and either measures or paints them. Both public
 * functions go through the same layout step, so a height measured for a width matches what drawing
 * at that width uses.
 */
#include "TolmoCommon/Views/TextLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <vector>

namespace tolmo::TextLines {
namespace {

struct Line {
    QString text;
    double y;
};

// Each line's y is its top, counted from 0, and `used` ends as the total height. With a line
// height of 16 and two lines, the tops are 0 and 16 and `used` is 32. Empty text, or no room for
// it, gives no lines and a height of 0.
std::vector<Line> laidOut(const QString& text, const QFont& font, double width, int maxLines, double& used) {
    std::vector<Line> lines;
    used = 0;
    if (text.isEmpty() || maxLines <= 0 || width <= 0)
        return lines;
    QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int index = 0; index < maxLines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        const bool last = index == maxLines - 1;
        // The last line allowed is elided from all the remaining text, not just its own part,
        // which would fit and get no ellipsis. simplified() folds line breaks into spaces.
        if (last && line.textStart() + line.textLength() < text.size())
            part = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        lines.push_back({part.trimmed(), used});
        used += metrics.height();
    }
    layout.endLayout();
    return lines;
}

} // namespace

double height(const QString& text, const QFont& font, double width, int maxLines) {
    double used = 0;
    laidOut(text, font, width, maxLines, used);
    return used;
}

double draw(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect, int maxLines) {
    double used = 0;
    const auto lines = laidOut(text, font, rect.width(), maxLines, used);
    painter.save();
    // Narrows the caller's clip instead of replacing it. The returned height ignores the clip and
    // may exceed the rect's.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    // drawText at a point takes the baseline, so the ascent is added to each line's top.
    const double ascent = QFontMetricsF(font).ascent();
    for (const auto& line : lines)
        painter.drawText(QPointF(rect.left(), rect.top() + line.y + ascent), line.text);
    painter.restore();
    return used;
}

} // namespace tolmo::TextLines
