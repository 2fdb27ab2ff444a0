#pragma once

#include "core/cut/OutputPlan.h"
#include "core/files/DataFile.h"
#include "core/files/DataFileExtras.h"
#include "core/files/DataSheet.h"
#include "core/plan/PalettePlan.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionList.h"
#include "core/sets/Animations.h"
#include "core/sets/Cells.h"
#include "core/sets/SetPalettes.h"
#include "image/Bitmap.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace palcut::core {

// How the regions of a data file are written as a sprite set.
struct SetOptions {
    SetPaletteRequest palette{};
    std::optional<Pivot> pivot{};  // of the regions without their own
    bool cells = false;  // steady cells for the animations (framePlaces)
    // A region holding only background is written too, rather than refused.
    bool allowEmpty = false;
    int background = 0;  // the entry the background is chosen by (see Background)
    // The base of the names palcut gives the sheet's sprites (sheetBaseName),
    // whose numbers make no animation (animationsOf); none when empty.
    std::string ownBase{};
};

// Regions that hold only background, named, refused from a sprite set.
class EmptyRegions : public RegionError {
public:
    using RegionError::RegionError;
};

// How long (ms) a frame of an animation shows when its data file does not say.
inline constexpr float DefaultDuration = 100.0F;

// The regions of a data file as a sprite set: its animations (animationsOf),
// the regions in the order they are written (setOrder), their palettes
// (planSetPalettes), and the data file's text with the set's fields and
// what the file read held that palcut does not own. Qt-free, for
// palcut-cli and the window alike.
class SpriteSet {
public:
    // `extras` (readDataFileExtras) of the regions as read; its frames may be
    // empty (none known), or fewer than the regions (the rest are new). The
    // picture is kept by reference. Throws RegionError for a pivot outside
    // 0 to 1 and as animationsOf does, EmptyRegions naming every region that
    // holds only background unless options.allowEmpty, and PlanError as
    // planSetPalettes does.
    SpriteSet(const image::Bitmap& picture, std::vector<NamedRegion> regions, DataFileExtras extras,
              const SetOptions& options);

    // In the order written.
    const std::vector<NamedRegion>& regions() const { return regions_; }
    const std::vector<Animation>& animations() const { return animations_; }
    // The palettes the regions share; none when each file keeps its own.
    const std::optional<PalettePlan>& palettes() const { return palettes_; }
    const SetOptions& options() const { return options_; }

    // Each region's output plan with its set's palette (setOutputPlan), in
    // order; empty when each file keeps its own palette.
    std::vector<OutputPlan> outputPlans(const OutputChoice& choice) const;

    // The places of the frames when region i's file holds `written[i]`
    // (framePlaces with the set's pivot and cells).
    std::vector<FramePlace> places(std::span<const Rect> written) const;

    // The frames as a sprite set's data file adds to them, each holding
    // the region of its place: its cell and anchor (places of the regions
    // whole), its duration (DefaultDuration for an animation's frame
    // without one), its sub-palette when the set has K, and its members
    // carried over.
    std::vector<DataFrame> setFrames(std::vector<DataFrame> frames, std::span<const FramePlace> places) const;

    // The data file's text of the frames as written (one for each region,
    // in order, named by its file, with its pivot and duration, as
    // RegionExport makes them): setFrames with the regions whole, the
    // animations and what the file read held that palcut does not own.
    std::string dataText(std::span<const DataFrame> frames, const DataSheet& sheet) const;
    // The same handed to `out` in parts (writeDataFileText).
    void writeDataText(std::span<const DataFrame> frames, const DataSheet& sheet, const TextParts& out) const;
    // The same for frames already given their places.
    std::string placedDataText(std::span<const DataFrame> frames, const DataSheet& sheet) const;

    // The animations of the file read, not the set's own, that name frames
    // the set does not write (such as palcut's own animation of frames
    // renamed since): left out of the data file, and with them the pixel
    // editor's tags of their names. Carried over are the others, and every
    // animation whose value is anything but a list of frame names.
    std::vector<std::string> staleAnimations(std::span<const DataFrame> frames) const;

private:
    // The regions and their extras in the order written (setOrder), the
    // animations' frames by their places in it.
    void putInOrder();
    void checkPivots() const;
    void checkEmpty(const image::Bitmap& picture) const;
    // Whether the frames of the regions whole, as RegionExport makes them,
    // take anything from the set (setFrames): its pivot, an animation's cell
    // or duration, a sub-palette, members carried over.
    bool addsToFrames() const;
    // The frames as dataText writes them: `frames` themselves when the set
    // adds nothing to them, or their copy in `copy` given what it adds.
    std::span<const DataFrame> placed(std::span<const DataFrame> frames, std::vector<DataFrame>& copy) const;
    DataFileSets fileSets(std::span<const DataFrame> frames) const;

    std::vector<NamedRegion> regions_;
    std::vector<FrameExtras> extras_;  // of the regions written, in order; none past those known
    std::vector<std::size_t> placeOf_;  // for each region read, its place in the order written
    DataFileExtras file_;  // its frames moved to extras_
    std::vector<Animation> animations_;
    std::optional<PalettePlan> palettes_;
    SetOptions options_;
};

}  // namespace palcut::core
