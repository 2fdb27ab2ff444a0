#include "main/TPictureView.h"

#include "core/FrameOverlap.h"
#include "core/PaletteTable.h"
#include "core/ViewDrawing.h"
#include "main/DevicePainter.h"

#include <QPaintEvent>

#include <algorithm>
#include <cstring>

namespace palcut::main {

namespace {

// Rows converted at a time: painting a large area keeps little memory.
constexpr long long BandRows = 64;

}  // namespace

void TPictureView::showPicture(const image::Bitmap& picture)
{
    colours_.fill(0xFF000000);
    const auto& palette = picture.palette();
    for (std::size_t i = 0; i < palette.size() && i < colours_.size(); ++i)
        colours_[i] = core::pixelOf(palette[i]);
    picture_ = picture;
    fitToPicture();
    update();
}

QSize TPictureView::pictureSize() const
{
    // Before the first picture the control keeps the size it was designed with.
    if (picture_.empty())
        return designedSize_.isValid() ? designedSize_ : size();
    return {picture_.width(), picture_.height()};
}

void TPictureView::setZoom(int zoom)
{
    TMouseImage::setZoom(zoom);
    fitToPicture();
    update();
}

void TPictureView::setPixelGrid(bool on)
{
    pixelGrid_ = on;
    update();
}

void TPictureView::setTileGrid(std::optional<core::TileLayout> layout)
{
    tiles_ = layout;
    update();
}

void TPictureView::fitToPicture()
{
    if (!designedSize_.isValid())
        designedSize_ = size();
    resize(pictureSize() * zoom());
}

void TPictureView::paintEvent(QPaintEvent* event)
{
    if (!core::isWorkPicture(&picture_))
        return;
    DevicePainter device(this, QPoint(0, 0));
    const core::DeviceScale scale(zoom(), device.ratio());
    const core::DeviceRect visible =
        device.deviceRect(event->rect()).intersected(scale.blockOf({0, 0, picture_.width(), picture_.height()}));
    if (visible.empty())
        return;

    // Nearest neighbour: each device pixel takes the colour of the picture
    // pixel whose block holds it; a row repeats the one above within a block.
    std::vector<int> column(std::size_t(visible.width));
    for (long long i = 0; i < visible.width; ++i)
        column[std::size_t(i)] = int(scale.pixelAt(visible.left + i));
    const auto width = std::size_t(visible.width);
    for (long long bandTop = visible.top; bandTop < visible.bottom(); bandTop += BandRows) {
        const long long rows = std::min(BandRows, visible.bottom() - bandTop);
        rows_.resize(std::max(rows_.size(), width * std::size_t(rows)));
        long long lastRow = -1;
        for (long long j = 0; j < rows; ++j) {
            QRgb* out = rows_.data() + std::size_t(j) * width;
            const long long y = scale.pixelAt(bandTop + j);
            if (y == lastRow) {
                std::memcpy(out, out - width, width * sizeof(QRgb));
                continue;
            }
            lastRow = y;
            const std::uint8_t* in = picture_.scanLine(int(y));
            for (std::size_t i = 0; i < width; ++i)
                out[i] = colours_[in[column[i]]];
        }
        const QImage band(reinterpret_cast<const uchar*>(rows_.data()), int(width), int(rows),
                          qsizetype(width * sizeof(QRgb)), QImage::Format_RGB32);
        device.painter().drawImage(QPoint(int(visible.left), int(bandTop)), band);
    }

    if (pixelGrid_ && zoom() >= core::PixelGridZoom)
        for (const core::DeviceRect& line : core::pixelGridLines(picture_.width(), picture_.height(), scale, visible))
            device.fill(line, QColor::fromRgba(PixelGridColour));
    if (tiles_)
        for (const core::DeviceRect& line :
             core::tileGridLines(tiles_->over(picture_.width(), picture_.height()), scale, visible))
            device.fill(line, QColor::fromRgba(TileGridColour));
}

}  // namespace palcut::main
