#pragma once

#include "WindowFixture.h"

#include "view/DeviceScale.h"

#include <QScrollBar>

// Checks what the picture area shows, device pixel by device pixel, around a
// frame: the picture's own colour on every pixel of the picture (nearest
// neighbour, so every device pixel of a picture pixel's block), the frame's
// border where it belongs, and the area's dark background off the picture.
// The view must be unscrolled and the pixel and tile grids off.
struct AreaPixels {
    static constexpr QRgb Red = 0xFFFF0000;
    static constexpr QRgb White = 0xFFFFFFFF;
    static constexpr QRgb Dark = 0xFF3E3E3E;

    QImage shot;
    double ratio = 1;
    QPoint pictureOrigin;  // the picture's top-left corner in the shot, in view pixels
    QPoint shift;  // device pixels from the shot's origin to the picture's
    int redPixels = 0;
    int whitePixels = 0;

    explicit AreaPixels(WindowFixture& f)
    {
        QWidget* view = f.ui.ScrollBox1->viewport();
        shot = view->grab().toImage();
        ratio = shot.devicePixelRatio();
        pictureOrigin = f.ui.SourceImage->mapTo(view, QPoint(0, 0));
        shift = QPoint(int(palcut::view::deviceEdge(pictureOrigin.x(), ratio)),
                       int(palcut::view::deviceEdge(pictureOrigin.y(), ratio)));
    }

    // The first device pixel, `around` picture pixels about the frame, that
    // shows something else; an empty string when there is none.
    QString firstWrong(const palcut::core::Rect& frame, int zoom, QSize picture, int around)
    {
        const palcut::view::DeviceScale scale(zoom, ratio, {pictureOrigin.x(), pictureOrigin.y()});
        const palcut::view::DeviceRect block = scale.blockOf(frame);
        const palcut::view::DeviceRect area = scale.blockOf(
            {frame.left - around, frame.top - around, frame.width + 2 * around, frame.height + 2 * around});
        for (long long y = area.top; y < area.bottom(); ++y) {
            for (long long x = area.left; x < area.right(); ++x) {
                const int sx = int(x + shift.x());
                const int sy = int(y + shift.y());
                if (sx < 0 || sy < 0 || sx >= shot.width() || sy >= shot.height())
                    continue;
                const QRgb shown = shot.pixel(sx, sy);
                const long long px = scale.x().pixelAt(x);
                const long long py = scale.y().pixelAt(y);
                const bool onPicture = px >= 0 && py >= 0 && px < picture.width() && py < picture.height();
                const QRgb beneath = onPicture ? pictureColor(int(px), int(py)) : Dark;
                bool border = false;
                if (zoom == 1) {
                    const long long fx = px - frame.left;
                    const long long fy = py - frame.top;
                    const bool ring = frame.contains({int(px), int(py)}) &&
                        (fx == 0 || fy == 0 || fx == frame.width - 1 || fy == frame.height - 1);
                    border = ring && (fx + fy) % 2 == 0;
                } else {
                    const bool inColumns = x >= block.left - 1 && x <= block.right();
                    const bool inRows = y >= block.top - 1 && y <= block.bottom();
                    border = inColumns && inRows &&
                        (x == block.left - 1 || x == block.right() || y == block.top - 1 || y == block.bottom());
                }
                if (border && shown == Red) {
                    ++redPixels;
                } else if (border && zoom > 1 && shown == White) {
                    ++whitePixels;
                } else if (border || shown != beneath) {
                    return QString("device %1,%2 (picture %3,%4) shows %5, %6 expected")
                        .arg(x)
                        .arg(y)
                        .arg(px)
                        .arg(py)
                        .arg(shown, 8, 16)
                        .arg(border ? "the border" : QString::number(beneath, 16));
                }
            }
        }
        return {};
    }
};
