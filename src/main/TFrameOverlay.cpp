#include "main/TFrameOverlay.h"

#include <QPainter>
#include <QPolygon>

namespace palcut::main {

namespace {

// Every other pixel of the border, by the parity of x + y, so the dots keep
// their place on the picture while the frame grows or shrinks at its right and
// bottom edges.
QPolygon borderDots(int width, int height)
{
    QPolygon dots;
    auto dot = [&dots](int x, int y) {
        if ((x + y) % 2 == 0)
            dots << QPoint(x, y);
    };
    for (int x = 0; x < width; ++x) {
        dot(x, 0);
        if (height > 1)
            dot(x, height - 1);
    }
    for (int y = 1; y < height - 1; ++y) {
        dot(0, y);
        if (width > 1)
            dot(width - 1, y);
    }
    return dots;
}

}  // namespace

void TFrameOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor::fromRgb(BorderColor), 1));
    painter.drawPoints(borderDots(width(), height()));
}

}  // namespace palcut::main
