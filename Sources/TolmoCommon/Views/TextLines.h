#pragma once

// Plain text painted in at most so many lines, wrapped at words, the last line elided: chips and rows drawn
// by a painter rather than by labels. Text is never read as markup.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tolmo::TextLines {

// The height the text takes in `width`, at most `maxLines` lines.
double height(const QString& text, const QFont& font, double width, int maxLines);
// Draws from the rect's top-left, in the painter's pen, clipped to the rect; returns the height used.
double draw(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect, int maxLines);

} // namespace tolmo::TextLines
