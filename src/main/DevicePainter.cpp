#include "main/DevicePainter.h"

#include <QWidget>

#include <cmath>

namespace palcut::main {

DevicePainter::DevicePainter(QWidget* widget, QPoint offset)
    : painter_(widget), ratio_(widget->devicePixelRatioF()), offset_(offset)
{
    // Qt places the widget at its exact, possibly fractional, device position
    // and rounds each drawing from there; so drawings in whole device pixels
    // from one common origin land on the same device pixels from any widget.
    QTransform toDevice;
    toDevice.scale(1 / ratio_, 1 / ratio_);
    toDevice.translate(-offset.x() * ratio_, -offset.y() * ratio_);
    painter_.setWorldTransform(toDevice);
}

view::DeviceRect DevicePainter::deviceRect(const QRect& widgetRect) const
{
    const auto left = static_cast<long long>(std::floor((widgetRect.left() + offset_.x()) * ratio_));
    const auto top = static_cast<long long>(std::floor((widgetRect.top() + offset_.y()) * ratio_));
    const auto right = static_cast<long long>(std::ceil((widgetRect.right() + 1 + offset_.x()) * ratio_));
    const auto bottom = static_cast<long long>(std::ceil((widgetRect.bottom() + 1 + offset_.y()) * ratio_));
    return {left, top, right - left, bottom - top};
}

void DevicePainter::fill(const view::DeviceRect& r, const QColor& colour)
{
    painter_.fillRect(QRect(int(r.left), int(r.top), int(r.width), int(r.height)), colour);
}

}  // namespace palcut::main
