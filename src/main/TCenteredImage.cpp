#include "main/TCenteredImage.h"

#include <QPainter>

#include <utility>

namespace palcut::main {

void TCenteredImage::setImage(QImage image)
{
    image_ = std::move(image);
    update();
}

void TCenteredImage::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint((width() - image_.width()) / 2, (height() - image_.height()) / 2),
                      image_);
}

}  // namespace palcut::main
