#pragma once

#include <QIcon>
#include <QWidget>
#include <string_view>

namespace tolmo {

// A symbol drawn each time it paints, so it takes the colours of the appearance in force: a picture made
// once would keep the light one's ink on a dark window.
class SymbolView : public QWidget {
public:
    SymbolView(std::string_view symbol, int size, QIcon::Mode mode, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon icon_;
    QIcon::Mode mode_;
};

} // namespace tolmo
