/*
 * Checks the geometry of a layout that flows cards into equal columns, 20 pixels apart and at
 * least 420 wide. The tests give it cards of known height and compare the height it predicts for a
 * width, the frames it then sets, and its size hint. Cards whose text wraps show that heights are
 * measured at the column's width, not the page's.
 */
#include "TolmoCommon/Views/CardFlowLayout.h"
#include "TolmoCommon/Views/SettingsCard.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <vector>

namespace tolmo {
namespace {

struct FlowCase {
    int width;
    std::vector<int> heights;
    std::vector<QRect> frames;
    int height;
};

// Two columns need 420 + 20 + 420 = 860 and three need 1300, so 859 and 1299 fall one column
// short. A card joins the shortest column, the left one on a tie: after heights 100 and 50, the
// third card goes right at y = 50 + 20 = 70. A lone card on a 2000 page is held to 1200 and
// centred at x = 400.
TEST(CardFlowLayout, PlacesCardsAtTheBoundaryWidthsOfTheSettingsFlow) {
    const FlowCase cases[] = {
        {859, {100, 50}, {{0, 0, 859, 100}, {0, 120, 859, 50}}, 170},
        {860, {100, 50, 70}, {{0, 0, 420, 100}, {440, 0, 420, 50}, {440, 70, 420, 70}}, 140},
        {860, {100}, {{0, 0, 860, 100}}, 100},
        {860, {100, 100, 30}, {{0, 0, 420, 100}, {440, 0, 420, 100}, {0, 120, 420, 30}}, 150},
        {1299, {10, 10, 10}, {{0, 0, 640, 10}, {660, 0, 639, 10}, {0, 30, 640, 10}}, 40},
        {1300, {10, 10, 10}, {{0, 0, 420, 10}, {440, 0, 420, 10}, {880, 0, 420, 10}}, 10},
        {2000, {80}, {{400, 0, 1200, 80}}, 80},
        {2000, {10, 20, 30}, {{0, 0, 653, 10}, {673, 0, 653, 20}, {1347, 0, 653, 30}}, 30},
    };
    for (const auto& c : cases) {
        QWidget page;
        auto* flow = new CardFlowLayout(&page);
        std::vector<QWidget*> cards;
        for (int height : c.heights) {
            auto* card = new QWidget;
            card->setFixedHeight(height);
            flow->addWidget(card);
            cards.push_back(card);
        }
        EXPECT_EQ(flow->heightForWidth(c.width), c.height) << c.width;
        flow->setGeometry(QRect(0, 0, c.width, c.height));
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // Rounding a fractional column edge may move it by a pixel.
            QRect placed = cards[i]->geometry();
            QRect expected = c.frames[i];
            EXPECT_LE(std::abs(placed.x() - expected.x()), 1) << c.width << " card " << i;
            EXPECT_LE(std::abs(placed.width() - expected.width()), 1) << c.width << " card " << i;
            EXPECT_EQ(placed.y(), expected.y()) << c.width << " card " << i;
            EXPECT_EQ(placed.height(), expected.height()) << c.width << " card " << i;
        }
    }
}

TEST(CardFlowLayout, WithoutAWidthTheCardsStackInOneColumnOfTheLeastWidth) {
    QWidget page;
    auto* flow = new CardFlowLayout(&page);
    EXPECT_EQ(flow->sizeHint(), QSize(420, 0));
    for (int height : {30, 40}) {
        auto* card = new QWidget;
        card->setFixedHeight(height);
        flow->addWidget(card);
    }
    // Both cards and the gap between them: 30 + 20 + 40 = 90.
    EXPECT_EQ(flow->sizeHint(), QSize(420, 90));
    EXPECT_TRUE(flow->hasHeightForWidth());
    // takeAt hands the item to the caller. Deleting a layout item does not delete its widget, so
    // the widget goes first, while the item can still name it.
    QLayoutItem* first = flow->takeAt(0);
    delete first->widget();
    delete first;
    EXPECT_EQ(flow->count(), 1);
    EXPECT_EQ(flow->heightForWidth(2000), 40);
    EXPECT_EQ(flow->takeAt(5), nullptr);
}

TEST(CardFlowLayout, CardsAreMeasuredAtTheColumnWidth) {
    QWidget page;
    auto* flow = new CardFlowLayout(&page);
    for (int i = 0; i < 2; ++i) {
        auto* card = new SettingsCard(QStringLiteral("Account"));
        auto* text = new QLabel(
            QString(QStringLiteral("A sentence long enough to wrap in a narrow card. ")).repeated(6));
        text->setWordWrap(true);
        card->addContent(text);
        flow->addWidget(card);
    }
    auto narrow = flow->heights(860); // two columns of 420
    auto wide = flow->heights(859);   // one column of 859
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_GT(narrow[0], wide[0]) << "the wrapped text is taller in a narrower column";
    // Two equal cards stand side by side, so the whole arrangement is as tall as one.
    EXPECT_EQ(flow->arrangement(860).height, narrow[0]);
}

} // namespace
} // namespace tolmo
