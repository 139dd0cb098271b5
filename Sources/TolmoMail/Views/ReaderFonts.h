#pragma once

// The reading pane's type sizes, over the application's font family.

#include <QFont>

namespace tolmo::ReaderFonts {

QFont body();    // the whole pane's text
QFont title();   // the subject
QFont caption(); // the invitation's date and answer lines
QFont medium(QFont font);

} // namespace tolmo::ReaderFonts
