#include "doc/TargetPreview.h"

#include "core/cut/WorkPicture.h"
#include "core/targets/TargetError.h"

#include <utility>

namespace palcut::doc {

namespace {

// The picture's part the conversion takes: the frame on the picture, or the
// whole picture (none: the conversion's own default) when the frame is empty.
std::optional<core::Rect> areaOf(const Sheet& sheet)
{
    if (sheet.frame().empty())
        return std::nullopt;
    return sheet.frame().intersected({0, 0, sheet.picture().width(), sheet.picture().height()});
}

std::string flipText(const core::MapEntry& entry)
{
    if (entry.hflip && entry.vflip)
        return ", flipped both ways";
    if (entry.hflip)
        return ", flipped horizontally";
    return entry.vflip ? ", flipped vertically" : "";
}

}  // namespace

bool TargetPreview::update(const Sheet& sheet, Changes changed)
{
    const std::string& name = sheet.tiles().target;
    if (name.empty() || !core::isWorkPicture(&sheet.picture())) {
        const bool was = active() || key_.has_value();
        *this = {};
        return was;
    }
    const std::optional<core::Rect> area = areaOf(sheet);
    Key key{name, area.value_or(core::Rect{0, 0, sheet.picture().width(), sheet.picture().height()}),
            sheet.keptFirst()};
    if (key == key_ && !changed.has(Change::Picture))
        return false;
    key_ = key;
    convert(sheet);
    return true;
}

void TargetPreview::convert(const Sheet& sheet)
{
    target_ = *core::findTarget(key_->target);
    area_ = key_->area;
    conversion_.reset();
    failure_.clear();
    brokenTile_.reset();
    if (area_.empty()) {
        failure_ = "the frame holds no pixel of the picture";
        return;
    }
    core::TileConversionRequest request;
    request.plan.area = areaOf(sheet);
    request.plan.first = key_->first;
    try {
        conversion_ =
            std::make_shared<const core::TileConversion>(core::convertTiles(sheet.picture(), *target_, request));
    } catch (const core::TargetError& refused) {
        failure_ = refused.what();
        brokenTile_ = refused.tile();
    }
}

std::string TargetPreview::summary() const
{
    if (!active() || (conversion_ == nullptr && failure_.empty()))
        return {};
    if (conversion_ == nullptr)
        return "Not for " + std::string(target_->name) + ": " + failure_;
    return core::conversionSummary(*conversion_);
}

std::string TargetPreview::summaryTip() const
{
    if (conversion_ == nullptr)
        return summary();
    std::string tip = "For " + std::string(target_->name) + " (" + std::string(target_->hardware) + "): " + summary();
    for (const std::string& warning : conversion_->warnings)
        tip += "\nWarning: " + warning;
    return tip;
}

std::optional<core::Point> TargetPreview::tileAt(core::Point pixel) const
{
    if (!active() || !area_.contains(pixel))
        return std::nullopt;
    const core::Point tile{(pixel.x - area_.left) / target_->tileWidth, (pixel.y - area_.top) / target_->tileHeight};
    if (tile.x >= area_.width / target_->tileWidth || tile.y >= area_.height / target_->tileHeight)
        return std::nullopt;
    return tile;
}

std::string TargetPreview::tileTip(core::Point pixel) const
{
    const std::optional<core::Point> tile = tileAt(pixel);
    if (!tile)
        return {};
    if (tile == brokenTile_)
        return failure_;
    if (conversion_ == nullptr)
        return {};
    const core::ArrangedTiles& arranged = conversion_->arranged;
    const int index = tile->y * arranged.columns + tile->x;
    const core::MapEntry& entry = arranged.map[std::size_t(index)];
    std::string tip = core::tilePlace(*tile, origin(), target_->tileWidth, target_->tileHeight);
    tip[0] = 'T';
    tip += ": sub-palette " + std::to_string(entry.palette) + ", stored tile " + std::to_string(entry.tile);
    if (core::tileMark(arranged, index) == core::TileMark::First)
        return tip;
    const core::Point first = arranged.firstAt[std::size_t(entry.tile - arranged.options.baseTile)];
    return tip + ", a repeat of the tile at grid (" + std::to_string(first.x) + ", " + std::to_string(first.y) + ")" +
        flipText(entry);
}

}  // namespace palcut::doc
