#pragma once

// Text from mail, servers and files shown as the characters it holds. Qt guesses: a label or a tool tip
// whose text looks like markup is drawn as rich text (a subject "<img src=...>" would load a picture), and
// an "&" in a menu item, button or tab title marks a mnemonic. Every such text goes through these.

#include <QString>
#include <string_view>

class QLabel;
class QWidget;

namespace tolmo::PlainText {

QString of(std::string_view utf8);

// A label that never reads its text as markup.
QLabel* label(const QString& text, QWidget* parent = nullptr);
// Tool tips have no text format of their own: the text goes in as escaped rich text.
void setToolTip(QWidget& widget, const QString& text);
QString toolTip(const QString& text);
// A title for a menu item, button, tab or group box whose every "&" is a character, not a mnemonic.
QString title(const QString& text);

} // namespace tolmo::PlainText
