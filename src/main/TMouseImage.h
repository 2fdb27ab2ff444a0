#pragma once

#include <QWidget>

namespace palcut::main {

// An image control that reports the mouse as the window's handlers take it: a
// press, move or release with the button, the modifier keys and the position in
// the picture pixels the control shows, and a click when a single left press
// ends with the pointer inside the control. At zoom z each pixel is z × z of the
// control's own pixels. Qt's implicit grab sends the moves and the release of a
// press to the control that took it, wherever the pointer goes.
class TMouseImage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    void setZoom(int zoom) { zoom_ = zoom; }
    int zoom() const { return zoom_; }
    // Where the pointer was at the last event, in the control's own coordinates.
    QPointF lastPosition() const { return lastPosition_; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // Comes before the mouseUp of the release that causes it.
    void click();
    // The pointer has left the control.
    void pointerLeft();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPoint pixelAt(const QMouseEvent* event);

    int zoom_ = 1;
    QPointF lastPosition_;
    // A single left press whose release may still click.
    bool leftPressed_ = false;
};

}  // namespace palcut::main
