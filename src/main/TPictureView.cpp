#include "main/TPictureView.h"

#include "core/PaletteTable.h"

#include <QPaintEvent>
#include <QPainter>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace palcut::main {

void TPictureView::showPicture(const image::Bitmap& picture)
{
    std::array<QRgb, core::PaletteSize> colors{};
    const auto& palette = picture.palette();
    for (std::size_t i = 0; i < palette.size() && i < colors.size(); ++i)
        colors[i] = core::pixelOf(palette[i]);

    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    if (image.isNull() && !picture.empty())
        throw std::runtime_error("Out of system resources");
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* src = picture.scanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            dst[x] = colors[src[x]];
    }
    image_ = std::move(image);
    resize(image_.size());
    update();
}

void TPictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

}  // namespace palcut::main
