#pragma once

#include "core/regions/RegionList.h"
#include "core/tiles/TileLayout.h"
#include "image/Bitmap.h"
#include "main/widgets/DigitGlyphs.h"
#include "main/widgets/TMouseImage.h"
#include "view/PivotCross.h"
#include "view/RegionOutlines.h"
#include "view/TargetOverlay.h"

#include <QColor>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace palcut::main {

// The loaded picture at the area's zoom, from the control's top-left corner;
// the control takes the picture's zoomed size. Only the part being painted is
// converted to colours, straight from the picture's indices, so the view holds
// no copy of the picture at any zoom. Over the picture it draws the pixel grid
// from PixelGridZoom on, when switched on, the tile grid, when it has one, and
// the marks of the tiles converted for a target (view::targetOverlay), and
// the regions' outlines with their numbers (view::regionOutlines), all but the
// current region's, which the frame's border shows, and the current region's
// pivot as a small cross (view::pivotCross), when it has one. Pixels of entries that
// are not opaque show over a light checkerboard, as pixel editors show them.
class TPictureView : public TMouseImage {
    Q_OBJECT

public:
    using TMouseImage::TMouseImage;

    // Shows an 8-bit picture; the view shares the picture's pixels.
    void showPicture(const image::Bitmap& picture);
    const image::Bitmap& picture() const { return picture_; }
    // The size, in picture pixels, the control shows: the picture's, or its
    // designed size before there is one.
    QSize pictureSize() const;
    void setZoom(int zoom);
    void setPixelGrid(bool on);
    void setTileGrid(std::optional<core::TileLayout> layout);
    void setRegions(std::vector<core::Rect> regions);
    void setCurrentRegion(std::optional<std::size_t> current);
    // The pivot drawn, of a region of that rectangle; none: no cross.
    void setPivot(std::optional<std::pair<core::Rect, core::Pivot>> pivot);
    // None: no marks.
    void setTargetMarks(view::TargetMarks marks);

    static constexpr QRgb PixelGridColour = 0x60808080;  // faint grey over any colour
    static constexpr QRgb TileGridColour = 0xC000C8FF;
    // The regions' rings: black beside the region, yellow outside it.
    static constexpr QRgb OutlineDark = 0xFF000000;
    static constexpr QRgb OutlineLight = 0xFFFFE040;
    // How far each arm of the pivot's cross reaches, in view pixels.
    static constexpr int PivotArm = 4;
    // The target's marks: plain and flipped repeats, the tile that breaks it.
    static constexpr QRgb RepeatMark = 0xFF30D050;
    static constexpr QRgb FlippedRepeatMark = 0xFFFF8C00;
    static constexpr QRgb BrokenTile = 0xFFFF0000;
    // The broken tile's ring, in view pixels.
    static constexpr int BrokenRing = 2;
    // The height of the labels' digits in view pixels, whatever the zoom.
    static constexpr int LabelSize = 10;
    // The checkerboard under what is not opaque: squares of
    // view::checkerSquare, in these two colours.
    static constexpr QRgb CheckerLight = 0xFFF4F4F4;
    static constexpr QRgb CheckerDark = 0xFFCCCCCC;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What is drawn over the pixels of the visible area, in device pixels.
    struct Overlays {
        std::vector<view::DeviceRect> pixelLines;
        std::vector<view::DeviceRect> tileLines;
        view::RegionOutlines outlines;
        view::PivotCross cross;
        view::TargetOverlay target;
    };
    // For each device column of the visible area: its picture column and
    // whether it starts on a dark square of the checkerboard.
    struct Columns {
        std::vector<int> pixel;
        std::vector<std::uint8_t> dark;
        long long checker = 1;  // the squares' side
    };

    void fitToPicture();
    Overlays overlaysOver(const view::DeviceScale& scale, const view::DeviceRect& visible);
    // The band's pixels into rows_, then what goes over them.
    void fillPixels(const view::DeviceScale& scale, const view::DeviceRect& band, const Columns& columns);
    void drawOverlays(const view::DeviceRect& band, const Overlays& overlays);

    image::Bitmap picture_;
    // Each entry's colour over the checkerboard's light and dark squares
    // (the same for an opaque entry).
    std::array<QRgb, 256> onLight_{};
    std::array<QRgb, 256> onDark_{};
    bool seeThrough_ = false;  // some entry is not opaque
    QSize designedSize_;
    bool pixelGrid_ = true;
    std::optional<core::TileLayout> tiles_;
    view::RegionIndex regions_;
    std::optional<std::size_t> currentRegion_;
    std::optional<std::pair<core::Rect, core::Pivot>> pivot_;
    view::TargetMarks targetMarks_;
    // Made for the screen scale the view was last painted at.
    std::unique_ptr<DigitGlyphs> glyphs_;
    // The rows being painted, reused from one paint to the next.
    std::vector<QRgb> rows_;
};

}  // namespace palcut::main
