#pragma once

#include "core/files/DataFile.h"
#include "core/files/OutputBatch.h"
#include "core/files/PictureFile.h"
#include "core/sets/AtlasLayout.h"
#include "core/sets/SpriteSet.h"
#include "image/Bitmap.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace palcut::core {

// The regions cannot be packed as asked: they need a larger atlas than
// allowed (the message says how large), or their palettes need more
// entries than one picture's.
class AtlasError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The regions need a larger atlas than allowed.
class AtlasTooSmall : public AtlasError {
public:
    using AtlasError::AtlasError;
};

// The data file of an atlas unless another is named: beside it, with its
// base name ("out/atlas.png" gives "out/atlas.json").
std::string defaultAtlasDataFile(const std::string& atlasFile);

struct AtlasRequest {
    std::string atlasFile{};  // a path: a palette PNG file when it ends in .png, BMP otherwise
    std::string dataFile{};  // a path; none when empty
    int maxSize = 2048;  // of its width and height
    int padding = 0;  // pixels of background between the sprites
    std::string version{};  // palcut's, for the data file
    // While another run writes into the folder (see OutputBatch).
    OutputBatch::WhenBusy whenBusy{};
};

// The regions of a sprite set packed into one palette picture, an atlas,
// and its data file, planned whole before anything is written. Each region
// is trimmed to its pixels that are not background (one background pixel
// for a region of none) and cut through the one cut road (IndexedCut::cut)
// with its set's palette; regions whose pixels come out alike are stored
// once, their frames sharing the rectangle ("palcut"."sameAs" naming the
// one stored). The atlas's palette holds the sets' palettes one after the
// other, each set's pixels indexing its own (with K, each palette takes K
// entries, so that palette p starts at entry p × K); entry 0 is the
// kept-first colour, which the set plans with (the background's unless
// one is chosen), and fills the atlas between the sprites. The data file
// lists each frame's rectangle in the atlas, its place in its region or
// cell, and names the atlas relative to its own folder.
class AtlasExport {
public:
    // The picture and the set are kept by reference. Throws AtlasTooSmall
    // naming the size the regions need, AtlasError, as
    // OutputBatch's planning does, and RegionError when the set has no
    // regions.
    AtlasExport(const image::Bitmap& picture, const SpriteSet& set, const AtlasRequest& request);

    int width() const { return atlas_.width(); }
    int height() const { return atlas_.height(); }
    long long stored() const { return stored_; }  // sprites in the atlas, aliases not counted
    const image::Bitmap& atlas() const { return atlas_; }
    std::string dataText() const { return batch_.files().dataText(); }

    const OutputBatch& batch() const { return batch_; }
    // Writes the atlas and its data file as one batch (OutputBatch::write).
    bool write(bool replace, const OutputBatch::Progress& progress = {}) const
    {
        return batch_.write(replace, progress);
    }

private:
    class Files;
    OutputBatch planned(const image::Bitmap& picture, const SpriteSet& set, const AtlasRequest& request);

    image::Bitmap atlas_;
    std::vector<DataFrame> frames_;
    long long stored_ = 0;
    OutputBatch batch_;
};

}  // namespace palcut::core
