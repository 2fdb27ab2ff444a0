#include "main/TMouseImage.h"

#include <QMouseEvent>

#include <cmath>

namespace palcut::main {

namespace {

// The pixel under the pointer; positions left of or above the control are
// negative, so they round down, not toward zero.
QPoint pixelAt(const QMouseEvent* event)
{
    const QPointF p = event->position();
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

}  // namespace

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
        const bool clicked = leftPressed_ && rect().contains(p);
        leftPressed_ = false;
        if (clicked)
            emit click();
    }
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

}  // namespace palcut::main
