/*
 * Lays out a symbol, a sentence and a button in one row of fixed height, and passes the button's
 * click on as the banner's own signal without changing anything itself.
 */
#include "TolmoMail/Views/RemoteContentBanner.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoMail/Reading/ReadingLayout.h"
#include "TolmoMail/Views/ReaderFonts.h"
#include "TolmoMail/Views/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tolmo {
namespace {

constexpr int sideInset = 16;
constexpr int edgeInset = 8;

} // namespace

RemoteContentBanner::RemoteContentBanner(QWidget* parent) : BarGround(parent) {
    // Set first, because the symbol's size below is taken from this font's height.
    setFont(ReaderFonts::body());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideInset, edgeInset, sideInset, edgeInset);
    row->addWidget(
        new SymbolView("photo.badge.exclamationmark", fontMetrics().height() + 2, QIcon::Normal, this), 0,
        Qt::AlignVCenter);
    row->addWidget(PlainText::label(PlainText::of(ReadingLayout::bannerText), this), 0, Qt::AlignVCenter);
    // Takes up the spare width, keeping the sentence at the left and the button at the right end.
    row->addStretch(1);
    load_ = new QPushButton(PlainText::title(PlainText::of(ReadingLayout::loadRemoteContent)), this);
    row->addWidget(load_, 0, Qt::AlignVCenter);
    connect(load_, &QPushButton::clicked, this, &RemoteContentBanner::loadPressed);
}

} // namespace tolmo
