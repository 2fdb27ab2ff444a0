#pragma once

#include "core/sets/Atlas.h"
#include "core/sets/SetPalettes.h"
#include "core/sets/SpriteSet.h"
#include "doc/Sheet.h"
#include "image/Bitmap.h"

#include <cstddef>
#include <string>

namespace palcut::doc {

// What "Export Atlas" is asked to write.
struct AtlasChoice {
    std::string atlasFile;  // a palette PNG when it ends in .png, BMP otherwise; its data file beside it
    core::SetPalette palette = core::SetPalette::All;
    // Regions holding only background are packed too, rather than refused.
    bool allowEmpty = false;
    int maxSize = 2048;
};

// The sheet's regions packed into one atlas and its data file, planned
// whole before anything is written, as palcut-cli's pack packs a data
// file's regions: entry 0 the colour kept first, or else the background
// "Find Sprites" looks for, which also fills the atlas between the sprites.
class SheetAtlas {
public:
    // Throws as core::SpriteSet and core::AtlasExport do: EmptyRegions
    // naming the regions that hold only background (unless allowed),
    // RegionError for a fault of an animation's frame numbers, PlanError,
    // and AtlasTooSmall naming the size the regions need.
    SheetAtlas(const Sheet& sheet, const AtlasChoice& choice);
    SheetAtlas(const SheetAtlas&) = delete;
    SheetAtlas& operator=(const SheetAtlas&) = delete;

    std::size_t regions() const { return set_.regions().size(); }
    const core::AtlasExport& atlas() const { return atlas_; }

private:
    // The atlas is written while the window goes on: it reads its own
    // picture, which no edit of the sheet changes meanwhile.
    image::Bitmap picture_;
    core::SpriteSet set_;
    core::AtlasExport atlas_;
};

}  // namespace palcut::doc
