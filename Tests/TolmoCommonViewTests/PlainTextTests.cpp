/*
 * Passes text with markup and ampersands through the PlainText helpers and checks that Qt shows
 * the same characters. Labels are switched to plain text, tool tips are escaped because Qt may
 * read them as HTML, and titles have their ampersands doubled.
 */
#include "TolmoCommon/Views/PlainText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

namespace tolmo {
namespace {

// The last one is ordinary text with an address in angle brackets, which a reader of HTML would
// drop as an unknown tag.
const QString hostileSubjects[] = {
    QStringLiteral("<img src=\"file:///etc/passwd\">"),
    QStringLiteral("<b>Urgent</b> & <a href=\"https://example.invalid\">click</a>"),
    QStringLiteral("<qt>invoice</qt>"),
    QStringLiteral("Tom & Jerry <tom@example.com>"),
};

TEST(PlainText, ALabelShowsMarkupAsTheCharactersItHolds) {
    for (const QString& subject : hostileSubjects) {
        std::unique_ptr<QLabel> label(PlainText::label(subject));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), subject);
        // Drawn as characters, the label is as wide as the text; as markup it would be a picture or less.
        EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(subject))
            << subject.toStdString();
    }
}

TEST(PlainText, AToolTipIsEscapedSoItReadsBackAsTheText) {
    for (const QString& subject : hostileSubjects) {
        QString tip = PlainText::toolTip(subject);
        // The document parses the tip as HTML, so the subject comes back only if its special
        // characters were escaped.
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), subject) << tip.toStdString();
        EXPECT_FALSE(tip.contains(QStringLiteral("<img")));
    }
    QPushButton button;
    PlainText::setToolTip(button, hostileSubjects[0]);
    EXPECT_EQ(button.toolTip(), PlainText::toolTip(hostileSubjects[0]));
    // Empty text gives an empty tip, for which Qt shows nothing.
    EXPECT_EQ(PlainText::toolTip(QString()), QString());
}

TEST(PlainText, ANameAsATitleKeepsEveryAmpersand) {
    QPushButton button(PlainText::title(QStringLiteral("Work & Play")));
    EXPECT_EQ(button.text(), QStringLiteral("Work && Play"));
    EXPECT_TRUE(button.shortcut().isEmpty()) << "an ampersand made a mnemonic";
    // Each ampersand is doubled whatever stands beside it, so three become six.
    EXPECT_EQ(PlainText::title(QStringLiteral("&&&")), QStringLiteral("&&&&&&"));
    EXPECT_EQ(PlainText::of("caf\xC3\xA9"), QStringLiteral("caf\u00e9"));
}

} // namespace
} // namespace tolmo
