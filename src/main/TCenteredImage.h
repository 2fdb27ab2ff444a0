#pragma once

#include <QImage>
#include <QWidget>

namespace palcut::main {

// Shows an image unscaled and centred, cut off on every side where it is
// larger than the control; the parent's background shows around a smaller one.
class TCenteredImage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    void setImage(QImage image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace palcut::main
