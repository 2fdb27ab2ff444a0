#pragma once

#include "core/Geometry.h"
#include "core/PaletteTable.h"
#include "core/PictureFile.h"
#include "core/SliceJob.h"
#include "core/TileLayout.h"
#include "doc/Analysis.h"
#include "doc/Changes.h"
#include "image/Bitmap.h"

#include <optional>
#include <string>

namespace palcut::doc {

// Where the frame starts: empty, at picture position (0, 50).
inline constexpr core::Rect InitialFrame{0, 50, 0, 0};

// The sheet being cut: the picture with its file and palette table, the
// frame over it, the colour kept first in what is saved, the tile grid, and
// the analysis of the framed region. State is read through the accessors and
// changed only by the operations, each of which returns what it changed.
class Sheet {
public:
    Sheet();

    // The loaded 8-bit picture; empty before the first load.
    const image::Bitmap& picture() const { return picture_; }
    // The file the picture was loaded from, as load was given it; empty
    // before the first load. Its base name names the saved cut-outs.
    const std::string& fileName() const { return fileName_; }
    // The picture file's format, as its first bytes tell it: the cut-outs'
    // format too.
    core::PictureFormat format() const { return format_; }
    // The current palette table; all black before the first load, as there is
    // no system palette to start from.
    const core::PaletteTable& palette() const { return palette_; }

    // The frame, in picture pixels; it may lie partly or wholly off the picture.
    core::Rect frame() const { return frame_; }
    // The palette index whose colour the saved files hold at entry 0, whether
    // or not the frame uses it; none by default and after each load.
    std::optional<int> keptFirst() const { return keptFirst_; }
    // The tile grid: its layout, whether it shows (and snaps the frame), and
    // whether "Save Tiles" leaves out repeated tiles.
    const core::TileSettings& tiles() const { return tiles_; }

    // The last analysis, and what "Save Image" writes for it.
    bool analysed() const { return analysis_.done; }
    const core::Region& region() const { return analysis_.region; }
    const core::ColorFlags& used() const { return analysis_.used; }
    int colorCount() const { return analysis_.colorCount; }
    int bitDepth() const { return analysis_.bitDepth; }
    const core::WrittenPalette& written() const { return analysis_.written; }

    struct Loaded {
        bool refused = false;  // the picture is not 8-bit: nothing changed
        Changes changed;
    };
    // Reads a picture file, BMP or PNG as its first bytes tell, and makes it
    // the current picture with its palette table; the colour kept first is
    // released. Once anything has been analysed, the frame is analysed again
    // at once, so that the analysis and what is saved never mix two pictures.
    // A failed read throws (the readers' exceptions) before anything changed.
    Loaded load(const std::string& fileName);

    Changes setFrame(core::Rect frame);

    // Analyses the framed region: its pixels, the palette entries they use,
    // their count and bit depth, and the palette written for them. Reports the
    // analysis as changed every time.
    Changes analyse();

    // "Keep this colour first" on the cell of `index`: keeps its colour at
    // entry 0 of what is saved, or, on the index already kept, no colour.
    Changes keepFirst(int index);

    // Settings whose layout is not valid are refused: nothing changes.
    Changes setTiles(const core::TileSettings& tiles);

    // What "Save Image" writes: the analysed region with its written palette.
    image::Bitmap savedImage() const;

    // What "Save Tiles" writes into `folder`: every whole tile of the grid
    // inside the frame, or inside the picture when the frame is empty, named
    // after the picture's file and in its format.
    core::SliceRequest tilesRequest(const std::string& folder) const;

private:
    image::Bitmap picture_;
    std::string fileName_;
    core::PictureFormat format_ = core::PictureFormat::Bmp;
    core::PaletteTable palette_{};
    core::Rect frame_ = InitialFrame;
    std::optional<int> keptFirst_;
    core::TileSettings tiles_;
    Analysis analysis_;
};

}  // namespace palcut::doc
