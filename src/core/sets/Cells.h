#pragma once

#include "core/Geometry.h"
#include "core/files/DataFile.h"
#include "core/regions/RegionList.h"
#include "core/sets/Animations.h"

#include <optional>
#include <span>
#include <vector>

namespace palcut::core {

// Frames without a pivot of their own or from the set are aligned on their
// bottom centre, where a figure stands.
inline constexpr Pivot CellPivot{0.5F, 1.0F};

// Where a frame is drawn from, as a data file says it.
struct FramePlace {
    std::optional<FrameCell> cell;  // none: the frame is its own cell
    std::optional<Pivot> anchor;  // normalised to the cell; none when no pivot was given
};

// The places of the frames written: `written[i]` the part of region i that
// its file holds (the region, or the region trimmed), inside the region.
// Each region's pivot is its own, or `pivot` when it has none. A region
// outside the animations, or every region when `steady` is not set, has the
// cell of its region (none when that is what it holds) and its pivot as the
// anchor. With `steady`, the frames of each animation share one cell, the
// smallest that holds each of them with its pivot on one point of it, and
// the pivot of them all (at the pixel corner nearest each frame's pivot) is
// that point; frames without a pivot are aligned on CellPivot.
std::vector<FramePlace> framePlaces(std::span<const NamedRegion> regions, std::span<const Rect> written,
                                    std::span<const Animation> animations, std::optional<Pivot> pivot, bool steady);

}  // namespace palcut::core
