#include "main/TMouseImage.h"

#include <QMouseEvent>

#include <cmath>

namespace palcut::main {

QPoint TMouseImage::pixelAt(const QMouseEvent* event)
{
    // Positions left of or above the control are negative, so they round
    // down, not toward zero.
    lastPosition_ = event->position();
    return {int(std::floor(lastPosition_.x() / zoom_)), int(std::floor(lastPosition_.y() / zoom_))};
}

void TMouseImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    const QPoint p = pixelAt(event);
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TMouseImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as this event alone: it is
    // reported as a press, but its release gives no click.
    leftPressed_ = false;
    const QPoint p = pixelAt(event);
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TMouseImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = pixelAt(event);
    emit mouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TMouseImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = pixelAt(event);
    if (event->button() == Qt::LeftButton) {
        // The control may have moved since the press: its rectangle now counts.
        const QPointF at = event->position();
        const bool clicked = leftPressed_ && rect().contains(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
        leftPressed_ = false;
        if (clicked)
            emit click();
    }
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TMouseImage::leaveEvent(QEvent*)
{
    emit pointerLeft();
}

}  // namespace palcut::main
