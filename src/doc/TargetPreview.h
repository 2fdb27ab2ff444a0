#pragma once

#include "core/Geometry.h"
#include "core/targets/Target.h"
#include "core/targets/TileConversion.h"
#include "doc/Changes.h"
#include "doc/Sheet.h"

#include <memory>
#include <optional>
#include <string>

namespace palcut::doc {

// The sheet's tiles converted for the tile grid's target, as "Save for
// Target" writes them and the picture shows them: the frame's tiles, cut to
// the picture, or the whole picture's when the frame is empty. It is made
// again only when what it depends on changed.
class TargetPreview {
public:
    // Brings the conversion up to date with the sheet: converted again when
    // the target, the area or the colour kept first differs from the last
    // time, or `changed` holds the picture. True when anything it shows
    // changed.
    bool update(const Sheet& sheet, Changes changed);

    // A target is set.
    bool active() const { return target_.has_value(); }
    const core::Target& target() const { return *target_; }
    // The part of the picture converted; empty when the frame holds none of it.
    core::Rect area() const { return area_; }
    // The conversion, or null when the tiles do not fit the target.
    const core::TileConversion* conversion() const { return conversion_.get(); }
    // Why they do not, ready to be shown; empty when they do.
    const std::string& failure() const { return failure_; }
    // The grid column and row of the tile that breaks the target, where one does.
    std::optional<core::Point> brokenTile() const { return brokenTile_; }
    // The grid's top-left pixel in the picture and its size in tiles.
    core::Point origin() const { return {area_.left, area_.top}; }
    int columns() const { return conversion_ ? conversion_->arranged.columns : 0; }
    int rows() const { return conversion_ ? conversion_->arranged.rows : 0; }

    // The top bar's line: core::conversionSummary, or why the tiles do not fit.
    std::string summary() const;
    // The same with the target named and every warning of the conversion.
    std::string summaryTip() const;
    // What the tile under the picture pixel is: the reason it breaks the
    // target, or its sub-palette, stored tile and of which tile it is a
    // repeat, as it is or flipped; empty off the grid's tiles.
    std::string tileTip(core::Point pixel) const;

private:
    // What the conversion is made of.
    struct Key {
        std::string target;
        core::Rect area;
        std::optional<int> first;
        friend bool operator==(const Key&, const Key&) = default;
    };
    void convert(const Sheet& sheet);
    // The grid column and row of the pixel, among the grid's tiles or not.
    std::optional<core::Point> tileAt(core::Point pixel) const;

    std::optional<Key> key_;
    std::optional<core::Target> target_;
    core::Rect area_{};
    std::shared_ptr<const core::TileConversion> conversion_;
    std::string failure_;
    std::optional<core::Point> brokenTile_;
};

}  // namespace palcut::doc
