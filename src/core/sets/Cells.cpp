#include "core/sets/Cells.h"

#include <algorithm>
#include <cmath>

namespace palcut::core {

namespace {

// A region's own place: the cell of its region, the pivot normalised to it.
FramePlace ownPlace(const NamedRegion& region, Rect written, std::optional<Pivot> pivot)
{
    FramePlace place;
    place.anchor = region.pivot ? region.pivot : pivot;
    const Rect& r = region.rect;
    if (written != r)
        place.cell = FrameCell{{written.left - r.left, written.top - r.top, written.width, written.height}, r.width,
                               r.height};
    return place;
}

// The pixel corner nearest the region's pivot, in the sheet.
Point pivotPoint(const NamedRegion& region, Pivot pivot)
{
    const Rect& r = region.rect;
    return {r.left + int(std::lround(double(pivot.x) * r.width)), r.top + int(std::lround(double(pivot.y) * r.height))};
}

void steadyCell(const Animation& animation, std::span<const NamedRegion> regions, std::span<const Rect> written,
                std::optional<Pivot> pivot, std::vector<FramePlace>& places)
{
    // How far the written pixels reach from the pivot point, each way; the
    // point itself lies in the cell.
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    std::vector<Point> points;
    for (const std::size_t frame : animation.frames) {
        const NamedRegion& region = regions[frame];
        const Point p = pivotPoint(region, region.pivot.value_or(pivot.value_or(CellPivot)));
        const Rect& w = written[frame];
        left = std::max<long long>(left, p.x - w.left);
        top = std::max<long long>(top, p.y - w.top);
        right = std::max<long long>(right, (long long)w.left + w.width - p.x);
        bottom = std::max<long long>(bottom, (long long)w.top + w.height - p.y);
        points.push_back(p);
    }
    const int width = int(left + right);
    const int height = int(top + bottom);
    const Pivot anchor{float(double(left) / width), float(double(top) / height)};
    for (std::size_t k = 0; k < animation.frames.size(); ++k) {
        const Rect& w = written[animation.frames[k]];
        const Rect inCell{int(left - (points[k].x - w.left)), int(top - (points[k].y - w.top)), w.width, w.height};
        places[animation.frames[k]] = {FrameCell{inCell, width, height}, anchor};
    }
}

}  // namespace

std::vector<FramePlace> framePlaces(std::span<const NamedRegion> regions, std::span<const Rect> written,
                                    std::span<const Animation> animations, std::optional<Pivot> pivot, bool steady)
{
    std::vector<FramePlace> places;
    places.reserve(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        places.push_back(ownPlace(regions[i], written[i], pivot));
    if (steady)
        for (const Animation& animation : animations)
            steadyCell(animation, regions, written, pivot, places);
    return places;
}

}  // namespace palcut::core
