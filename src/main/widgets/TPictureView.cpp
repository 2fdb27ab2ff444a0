#include "main/widgets/TPictureView.h"

#include "core/cut/FrameOverlap.h"
#include "core/palette/PaletteTable.h"
#include "view/ViewDrawing.h"
#include "main/widgets/DevicePainter.h"

#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace palcut::main {

namespace {

// Rows converted at a time: painting a large area keeps little memory.
constexpr long long BandRows = 64;

// `ink` at its opacity over an opaque `under`.
QRgb blended(QRgb under, QRgb ink)
{
    const int a = qAlpha(ink);
    auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(ink), qRed(under)), mix(qGreen(ink), qGreen(under)), mix(qBlue(ink), qBlue(under)));
}

// Translucent lines drawn into the rows of a band of device pixels. Done here
// rather than with the painter: a painter hands each of many thin lines to its
// threads, which costs more than the lines themselves.
void blendLines(QRgb* rows, const view::DeviceRect& band, const std::vector<view::DeviceRect>& lines, QRgb ink)
{
    for (const view::DeviceRect& line : lines) {
        const view::DeviceRect r = line.intersected(band);
        for (long long y = r.top; y < r.bottom(); ++y) {
            QRgb* row = rows + std::size_t(y - band.top) * std::size_t(band.width);
            for (long long x = r.left - band.left; x < r.right() - band.left; ++x)
                row[x] = blended(row[x], ink);
        }
    }
}

void fillLines(QRgb* rows, const view::DeviceRect& band, const std::vector<view::DeviceRect>& lines, QRgb ink)
{
    for (const view::DeviceRect& line : lines) {
        const view::DeviceRect r = line.intersected(band);
        for (long long y = r.top; y < r.bottom(); ++y) {
            QRgb* row = rows + std::size_t(y - band.top) * std::size_t(band.width) + std::size_t(r.left - band.left);
            std::fill(row, row + r.width, ink);
        }
    }
}

}  // namespace

void TPictureView::showPicture(const image::Bitmap& picture)
{
    onLight_.fill(0xFF000000);
    onDark_.fill(0xFF000000);
    seeThrough_ = false;
    const auto& palette = picture.palette();
    const std::span<const std::uint8_t> alpha = picture.alpha();
    for (std::size_t i = 0; i < palette.size() && i < onLight_.size(); ++i) {
        const QRgb colour = core::pixelOf(palette[i], core::opacityOf(alpha, i));
        onLight_[i] = blended(CheckerLight, colour);
        onDark_[i] = blended(CheckerDark, colour);
        seeThrough_ = seeThrough_ || qAlpha(colour) != 0xFF;
    }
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

void TPictureView::setRegions(std::vector<core::Rect> regions)
{
    regions_ = view::RegionIndex(std::move(regions));
    update();
}

void TPictureView::setCurrentRegion(std::optional<std::size_t> current)
{
    currentRegion_ = current;
    update();
}

void TPictureView::setPivot(std::optional<std::pair<core::Rect, core::Pivot>> pivot)
{
    if (pivot == pivot_)
        return;
    pivot_ = pivot;
    update();
}

void TPictureView::setTargetMarks(view::TargetMarks marks)
{
    targetMarks_ = std::move(marks);
    update();
}

void TPictureView::fitToPicture()
{
    if (!designedSize_.isValid())
        designedSize_ = size();
    resize(pictureSize() * zoom());
}

TPictureView::Overlays TPictureView::overlaysOver(const view::DeviceScale& scale, const view::DeviceRect& visible)
{
    Overlays overlays;
    if (pixelGrid_ && zoom() >= view::PixelGridZoom)
        overlays.pixelLines = view::pixelGridLines(picture_.width(), picture_.height(), scale, visible);
    if (tiles_)
        overlays.tileLines = view::tileGridLines(tiles_->over(picture_.width(), picture_.height()), scale, visible);
    const int labelPixels = int(std::lround(LabelSize * devicePixelRatioF()));
    if (!glyphs_ || glyphs_->pixelSize() != labelPixels)
        glyphs_ = std::make_unique<DigitGlyphs>(labelPixels);
    overlays.outlines = view::regionOutlines(regions_, currentRegion_, scale, visible, glyphs_->font());
    if (pivot_)
        overlays.cross =
            view::pivotCross(pivot_->first, pivot_->second, scale, std::lround(PivotArm * devicePixelRatioF()));
    overlays.target = view::targetOverlay(targetMarks_, scale, visible, glyphs_->font(),
                                          std::lround(BrokenRing * devicePixelRatioF()));
    return overlays;
}

void TPictureView::fillPixels(const view::DeviceScale& scale, const view::DeviceRect& band, const Columns& columns)
{
    // Nearest neighbour: each device pixel takes the colour of the picture
    // pixel whose block holds it; a row repeats the one above within a block
    // (and, over the checkerboard, within a row of its squares).
    const auto width = std::size_t(band.width);
    rows_.resize(std::max(rows_.size(), width * std::size_t(band.height)));
    long long lastRow = -1;
    std::uint8_t lastDark = 0;
    for (long long j = 0; j < band.height; ++j) {
        QRgb* out = rows_.data() + std::size_t(j) * width;
        const long long y = scale.y().pixelAt(band.top + j);
        const auto darkRow = std::uint8_t(seeThrough_ ? (band.top + j) / columns.checker % 2 : 0);
        if (y == lastRow && darkRow == lastDark) {
            std::memcpy(out, out - width, width * sizeof(QRgb));
            continue;
        }
        lastRow = y;
        lastDark = darkRow;
        const std::uint8_t* in = std::as_const(picture_).scanLine(int(y));
        if (!seeThrough_) {
            for (std::size_t i = 0; i < width; ++i)
                out[i] = onLight_[in[columns.pixel[i]]];
            continue;
        }
        for (std::size_t i = 0; i < width; ++i)
            out[i] = (columns.dark[i] ^ darkRow) != 0 ? onDark_[in[columns.pixel[i]]] : onLight_[in[columns.pixel[i]]];
    }
}

void TPictureView::drawOverlays(const view::DeviceRect& band, const Overlays& overlays)
{
    QRgb* rows = rows_.data();
    blendLines(rows, band, overlays.pixelLines, PixelGridColour);
    blendLines(rows, band, overlays.tileLines, TileGridColour);
    fillLines(rows, band, overlays.target.repeats, RepeatMark);
    fillLines(rows, band, overlays.target.flippedRepeats, FlippedRepeatMark);
    for (const view::RegionLabel& label : overlays.target.labels)
        glyphs_->draw(rows, band, label);
    fillLines(rows, band, overlays.target.broken, BrokenTile);
    fillLines(rows, band, overlays.outlines.light, OutlineLight);
    fillLines(rows, band, overlays.outlines.dark, OutlineDark);
    for (const view::RegionLabel& label : overlays.outlines.labels)
        glyphs_->draw(rows, band, label);
    fillLines(rows, band, overlays.cross.light, OutlineLight);
    fillLines(rows, band, overlays.cross.dark, OutlineDark);
}

void TPictureView::paintEvent(QPaintEvent* event)
{
    if (!core::isWorkPicture(&picture_))
        return;
    DevicePainter device(this, QPoint(0, 0));
    const view::DeviceScale scale = device.scale(zoom());
    const view::DeviceRect visible =
        device.deviceRect(event->rect()).intersected(scale.blockOf({0, 0, picture_.width(), picture_.height()}));
    if (visible.empty())
        return;
    const Overlays overlays = overlaysOver(scale, visible);
    Columns columns;
    columns.checker = std::max(1L, std::lround(view::checkerSquare(zoom()) * devicePixelRatioF()));
    columns.pixel.resize(std::size_t(visible.width));
    columns.dark.resize(std::size_t(visible.width));
    for (long long i = 0; i < visible.width; ++i) {
        columns.pixel[std::size_t(i)] = int(scale.x().pixelAt(visible.left + i));
        columns.dark[std::size_t(i)] = std::uint8_t((visible.left + i) / columns.checker % 2);
    }
    for (long long bandTop = visible.top; bandTop < visible.bottom(); bandTop += BandRows) {
        const view::DeviceRect band{visible.left, bandTop, visible.width,
                                    std::min(BandRows, visible.bottom() - bandTop)};
        fillPixels(scale, band, columns);
        drawOverlays(band, overlays);
        const QImage image(reinterpret_cast<const uchar*>(rows_.data()), int(band.width), int(band.height),
                           qsizetype(std::size_t(band.width) * sizeof(QRgb)), QImage::Format_RGB32);
        device.painter().drawImage(QPoint(int(band.left), int(band.top)), image);
    }
}

}  // namespace palcut::main
