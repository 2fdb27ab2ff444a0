#pragma once

#include "core/sprites/Background.h"
#include "core/Geometry.h"
#include "core/palette/PaletteTable.h"
#include "core/files/PictureFile.h"
#include "core/regions/RegionExport.h"
#include "core/regions/RegionList.h"
#include "core/regions/RegionsInPicture.h"
#include "core/sets/RegionUpdate.h"
#include "core/tiles/SliceJob.h"
#include "core/sprites/SpriteFinder.h"
#include "core/tiles/TileLayout.h"
#include "doc/Analysis.h"
#include "doc/Changes.h"
#include "doc/History.h"
#include "image/Bitmap.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
    // The named regions of the picture, each inside it and not empty.
    const core::RegionList& regions() const { return *regions_; }
    // The region that is the frame, if any: while it is, whatever changes the
    // frame changes its rectangle, until the frame is emptied or a region is
    // made current or none is.
    std::optional<std::size_t> currentRegion() const { return current_; }
    // How "Find Sprites" looked last, or will look: until then on the
    // background defaultBackgroundEntry gives (the colour kept first, or the
    // top-left pixel's), anywhere, keeping every box.
    const core::SpriteSearch& spriteSearch() const { return spriteSearch_; }
    // The palette index whose colour the saved files hold at entry 0, whether
    // or not the frame uses it; none by default and after each load.
    std::optional<int> keptFirst() const { return keptFirst_; }
    // The tile grid: its layout, whether it shows (and snaps the frame), and
    // whether "Save Tiles" leaves out repeated tiles.
    const core::TileSettings& tiles() const { return tiles_; }

    // The last analysis, and what "Save Image" writes for it.
    bool analysed() const { return analysis_.done; }
    const core::CutOut& cutOut() const { return analysis_.cutOut; }
    const core::ColorFlags& used() const { return analysis_.colours.used; }
    int colorCount() const { return analysis_.colours.colorCount; }
    int bitDepth() const { return analysis_.colours.bitDepth; }
    const core::WrittenPalette& written() const { return analysis_.written; }

    // What became of the regions when a picture was loaded.
    struct LoadedRegions {
        bool again = false;  // the same file read again: the list kept what still fits
        // A new picture's regions file (regionsFile) that its regions were
        // read from; empty when there is none, or it could not be read.
        std::string file{};
        std::size_t read = 0;  // the regions taken from it
        // Why the regions file could not be read; empty when it was or there is none.
        std::string failure{};
        // The names of the regions left out for lying outside the picture:
        // the file's, or, read again, the list's.
        std::vector<std::string> dropped{};
    };
    struct Loaded {
        bool refused = false;  // the picture is not 8-bit: nothing changed
        // For a refused picture of colours, what to do about it (core::convertHint).
        std::string convertHint{};
        Changes changed{};
        // What the file holds that did not reach the picture (core::readWarnings).
        std::vector<std::string> warnings{};
        LoadedRegions regions{};
    };
    // Reads a picture file, BMP or PNG as its first bytes tell, and makes it
    // the current picture with its palette table; the colour kept first is
    // released and the history cleared. The regions go with the picture they
    // were made on: another picture brings those of its regions file that lie
    // inside it, as one step of the history, and they are its saved regions.
    // When the same file is read again (the artist changed the sheet) the
    // regions that still lie inside the picture stay, and those that do not
    // go as one step of the history, so that undo brings them back. Once
    // anything has been analysed, the frame is analysed again at once, so
    // that the analysis and what is saved never mix two pictures. A failed
    // read throws (the readers' exceptions) before anything changed.
    Loaded load(const std::string& fileName);

    // The file the regions are kept in beside the picture: "<base>.json" in
    // its folder, in the data file's layout, a frame for each region named
    // as the region is.
    std::string regionsFile() const;
    // Its text for the regions as they are now.
    std::string regionsText() const;
    // The regions as they are now are those regionsFile holds.
    void regionsSaved();
    // Whether the regions differ from those last saved to regionsFile or
    // read from it: work that closing the window or another picture loses.
    bool regionsUnsaved() const;
    // Whether regionsFile holds what was read from it or saved to it.
    bool regionsFileKnown() const { return regionsFileKnown_; }

    // Moves the frame, and the current region with it (to the part of the
    // frame on the picture); a frame with no part on the picture leaves the
    // region where it was and makes none current.
    Changes setFrame(core::Rect frame);

    // Each operation on the regions is one step of the history.
    //
    // Adds the frame, cut to the picture, as the region "<base>_<n>" with the
    // first n whose name is free (newRegionNames); the frame is then free to
    // frame the next one, so no region is current. Nothing when the frame
    // holds no pixel of the picture.
    Changes addRegion();
    // Makes the region the frame; with none, no region is current and the
    // frame stays where it is.
    Changes selectRegion(std::optional<std::size_t> index);
    // The same within the step in progress, which the caller ends: the press
    // of a click on the picture lets go of the current region and its
    // release may choose one, and the click undoes as one step.
    Changes chooseRegion(std::optional<std::size_t> index);
    // Nothing changes when the name is empty or another region's.
    Changes renameRegion(std::size_t index, const std::string& name);
    // The point the region's sprite is placed by, as fractions of its
    // rectangle (core::Pivot); none: the set's default.
    Changes setPivot(std::size_t index, std::optional<core::Pivot> pivot);
    Changes removeRegion(std::size_t index);

    struct Found {
        Changes changed;
        std::size_t found = 0;  // the sprites the search found
        std::size_t added = 0;  // those that became regions
    };
    // Finds sprites as core::findSprites does and makes them regions, named
    // in reading order: in place of the regions there were, or after them,
    // leaving out each box that overlaps a region kept. The search is kept
    // for the next one, trimming and spriteAt.
    Found findSprites(const core::SpriteSearch& search, bool replace);
    // Frames the box "Find Sprites" would give the sprite under the point,
    // with the last search's settings but over the whole picture; nothing
    // when the point is background or outside the picture. A region of
    // exactly that box becomes the current one; otherwise there is none.
    Changes frameSpriteAt(core::Point point);
    // Finds the sprites again, over the whole picture, and matches them to
    // the regions (core::updateRegions): names, pivots and durations stay
    // with their regions, new sprites become regions of new names; one step.
    // A region whose sprite moved clear of it follows it when the picture
    // was read again since the region was last moved (load tells its
    // colours then).
    struct Updated {
        Changes changed;
        std::size_t found = 0;
        core::RegionUpdate update;
    };
    Updated updateRegions(const core::SpriteSearch& search);
    // Fits the frame to the sprite under it over the last search's
    // background (core::fit): shrunk to what is not background, grown over
    // what crosses its edges; a frame that holds none becomes empty.
    Changes fitFrame();
    // Fits every region likewise; one that holds nothing but background
    // stays as it is. Returns how many changed with what changed.
    std::pair<Changes, std::size_t> fitRegions();
    // The regions of a data file for this picture (core::readRegionsFor),
    // named as the file names them, parted by whether they lie inside the
    // picture. Throws core::RegionError, naming what is wrong.
    core::RegionsInPicture readRegions(const std::string& dataText) const;
    // Puts the regions in place of the regions there were, as one step.
    Changes setRegions(std::vector<core::NamedRegion> regions);

    // The history of the frame: whatever changed it since the last step
    // becomes one step, and with `run` not 0 it joins the step before it of
    // the same run (see History::add). Loading a picture clears the history.
    void endStep(int run = 0);
    // Ends the run of steps in progress, as another command does.
    void endRun() { history_.endRun(); }
    // The time the history's runs are measured by (History::Clock).
    void setClock(History::Clock clock) { history_.setClock(std::move(clock)); }
    // A step that moved the view alone, from `before` to `after` (Zoom to
    // Frame), after any step the frame still owes.
    void viewStep(ViewPlace before, ViewPlace after);
    bool canUndo() const { return history_.canUndo() || pendingStep(); }
    bool canRedo() const { return history_.canRedo(); }
    struct Undone {
        Changes changed;
        // Where the view goes back to, for a step that moved it.
        std::optional<ViewPlace> view;
    };
    // Puts back the state before the last step, which the frame's changes not
    // yet ended as a step are first made into; nothing when there is no step.
    Undone undo();
    // Puts back the state after the step undone last; a change of the frame
    // since then is a step of its own, after which nothing can be redone.
    Undone redo();

    // Analyses the framed region: its pixels, the palette entries they use,
    // their count and bit depth, and the palette written for them. Reports the
    // analysis as changed every time.
    Changes analyse();

    // "Keep this colour first" on the cell of `index`: keeps its colour at
    // entry 0 of what is saved, or, on the index already kept, no colour.
    Changes keepFirst(int index);

    // Settings whose layout is not valid are refused: nothing changes. With
    // a target the grid becomes the target's (core::onTargetGrid).
    Changes setTiles(const core::TileSettings& tiles);

    // What "Save Image" writes: the analysed region with its written palette.
    image::Bitmap savedImage() const;

    // What "Save Tiles" writes into `folder`: every whole tile of the grid
    // inside the frame, or inside the picture when the frame is empty, named
    // after the picture's file and in its format, and the data file
    // "<base>.json" beside them, also when the folder is set afterwards.
    core::SliceRequest tilesRequest(const std::string& folder) const;

    // What "Export Regions" writes into `folder`: every region in the
    // picture's format, with the colour kept first, and the data file
    // "<base>.json" beside them.
    core::RegionExportRequest regionsRequest(const std::string& folder) const;

private:
    Edits edits() const { return {.frame = frame_, .view = std::nullopt, .regions = regions_, .current = current_}; }
    bool pendingStep() const { return edits() != stepStart_; }
    Undone restore(const std::optional<Edits>& edits);
    // The regions to change: a copy when a step holds them still.
    core::RegionList& changeRegions();
    // Ends the step the frame owes, runs an operation on the regions and
    // makes what it changed a step of its own.
    template <class Operation>
    auto regionStep(Operation&& operation);
    std::string baseName() const;
    core::Background background() const;
    // A new picture's regions file, read into the list as one step.
    LoadedRegions readRegionsFile(Changes& changed);
    // The same file read again: the regions outside the picture go as one step.
    LoadedRegions keepFittingRegions(Changes& changed);

    // The sheet indices each region's pixels used on the picture before the
    // same file was read again, by its name, with its rectangle then.
    struct SeenColours {
        core::Rect rect;
        std::vector<int> indices;
    };
    using ColoursSeen = std::unordered_map<std::string, SeenColours>;
    ColoursSeen coloursSeen() const;

    image::Bitmap picture_;
    ColoursSeen seen_;
    std::string fileName_;
    core::PictureFormat format_ = core::PictureFormat::Bmp;
    core::PaletteTable palette_{};
    core::Rect frame_ = InitialFrame;
    std::shared_ptr<core::RegionList> regions_;
    std::optional<std::size_t> current_;
    core::SpriteSearch spriteSearch_;
    // Until the first search of this picture, the background follows the
    // colour kept first.
    bool searched_ = false;
    std::optional<int> keptFirst_;
    core::TileSettings tiles_;
    Analysis analysis_;
    History history_;
    // The state the last step ended with.
    Edits stepStart_;
    // The regions as last saved to or read from the regions file.
    RegionsShot savedRegions_;
    bool regionsFileKnown_ = false;
};

}  // namespace palcut::doc
