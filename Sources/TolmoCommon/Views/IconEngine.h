#pragma once

// Draws one Lucide drawing as a template image: the drawing's outline (or, filled, its shape) takes its
// colour when it is drawn, from the application's palette for the icon's mode (or from a fixed tint), so
// icons follow light and dark and show disabled and selected states like text.

#include <QColor>
#include <QIconEngine>
#include <optional>

namespace tolmo {

class IconEngine final : public QIconEngine {
public:
    // `resource` is the drawing's embedded path (":/lucide/NAME.svg").
    IconEngine(QString resource, bool filled, std::optional<QColor> tint);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

    // The colour the drawing takes in `mode`.
    QColor colour(QIcon::Mode mode) const;

private:
    QByteArray drawing(const QColor& colour) const;

    QString resource_;
    bool filled_;
    std::optional<QColor> tint_;
};

} // namespace tolmo
