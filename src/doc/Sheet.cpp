#include "doc/Sheet.h"

#include <filesystem>
#include <utility>

namespace palcut::doc {

Sheet::Sheet()
{
    analysis_.written = writtenPalette(analysis_, picture_, palette_, keptFirst_);
}

Sheet::Loaded Sheet::load(const std::string& fileName)
{
    core::LoadedPicture loaded = core::loadPicture(fileName);
    if (loaded.picture.pixelFormat() != image::PixelFormat::pf8bit)
        return {true, {}};
    picture_ = std::move(loaded.picture);
    fileName_ = fileName;
    format_ = loaded.format;
    palette_ = core::paletteTableOf(picture_);
    keptFirst_.reset();
    const Changes changed = Change::Picture | Change::Palette | Change::Written;
    if (analysis_.done)
        return {false, changed | analyse()};
    analysis_.written = writtenPalette(analysis_, picture_, palette_, keptFirst_);
    return {false, changed};
}

Changes Sheet::setFrame(core::Rect frame)
{
    if (frame == frame_)
        return {};
    frame_ = frame;
    return Change::Frame;
}

Changes Sheet::analyse()
{
    analysis_ = doc::analyse(picture_, palette_, frame_, keptFirst_);
    return Change::Analysis | Change::Written;
}

Changes Sheet::keepFirst(int index)
{
    keptFirst_ = keptFirst_ == index ? std::nullopt : std::optional<int>(index);
    analysis_.written = writtenPalette(analysis_, picture_, palette_, keptFirst_);
    return Change::Written;
}

Changes Sheet::setTiles(const core::TileSettings& tiles)
{
    if (!tiles.layout.valid() || tiles == tiles_)
        return {};
    tiles_ = tiles;
    return Change::Tiles;
}

image::Bitmap Sheet::savedImage() const
{
    return writtenImage(analysis_, picture_, palette_, keptFirst_);
}

core::SliceRequest Sheet::tilesRequest(const std::string& folder) const
{
    const int width = picture_.width();
    const int height = picture_.height();
    return {tiles_.layout.over(width, height),
            frame_.empty() ? core::Rect{0, 0, width, height} : frame_,
            tiles_.skipRepeats,
            {keptFirst_, std::nullopt, false},
            folder,
            std::filesystem::path(fileName_).stem().string(),
            core::DefaultMaxTiles,
            format_};
}

}  // namespace palcut::doc
