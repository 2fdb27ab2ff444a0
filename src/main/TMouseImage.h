#pragma once

#include <QWidget>

namespace palcut::main {

// An image control that reports the mouse as the window's handlers take it: a
// press, move or release with the button, the modifier keys and the position in
// the control's own pixels, and a click when a single left press ends with the
// pointer inside the control. Qt's implicit grab sends the moves and the release
// of a press to the control that took it, wherever the pointer goes.
class TMouseImage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // Comes before the mouseUp of the release that causes it.
    void click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A single left press whose release may still click.
    bool leftPressed_ = false;
};

}  // namespace palcut::main
