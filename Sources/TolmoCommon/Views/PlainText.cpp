/*
 * Prepares text for the places where Qt would read markup or mnemonics into it.
 */
#include "TolmoCommon/Views/PlainText.h"

#include <QLabel>
#include <QTextDocument>

namespace tolmo::PlainText {

QString of(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so the label never has to guess its format.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void setToolTip(QWidget& widget, const QString& text) {
    widget.setToolTip(toolTip(text));
}

QString toolTip(const QString& text) {
    // Kept empty, since converting it would give markup and thus a tool tip.
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString title(const QString& text) {
    // Copied because replace works in place; "R&D" becomes "R&&D".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace tolmo::PlainText
