#pragma once

#include "view/DeviceScale.h"

#include <QPainter>

namespace palcut::main {

// A painter on a widget of the picture area whose units are device pixels,
// counted from the device pixel where the picture's top-left corner is shown;
// the widget's own top-left lies `offset` view pixels from that corner. Every
// widget of the area that paints this way rounds to the same device pixels, so
// their drawings meet exactly, at any screen scale.
class DevicePainter {
public:
    DevicePainter(QWidget* widget, QPoint offset);

    double ratio() const { return ratio_; }
    QPainter& painter() { return painter_; }
    // The device pixels of a rectangle of the widget, whole pixels it touches.
    view::DeviceRect deviceRect(const QRect& widgetRect) const;
    void fill(const view::DeviceRect& r, const QColor& colour);

private:
    QPainter painter_;
    double ratio_;
    QPoint offset_;
};

}  // namespace palcut::main
