#include "ViewDrawing.h"

#include "FloorDiv.h"

#include <algorithm>
#include <utility>

namespace palcut::view {

namespace {

DeviceRect blockAt(const DeviceScale& scale, long long x, long long y)
{
    const long long left = scale.x().edge(x);
    const long long top = scale.y().edge(y);
    return {left, top, scale.x().edge(x + 1) - left, scale.y().edge(y + 1) - top};
}

void addClipped(std::vector<DeviceRect>& out, DeviceRect r, const DeviceRect& visible)
{
    r = r.intersected(visible);
    if (!r.empty())
        out.push_back(r);
}

// Every other pixel of the outermost ring, as 1× shows it.
std::vector<InkedRect> borderDots(Rect frame, const DeviceScale& scale, const DeviceRect& visible)
{
    std::vector<InkedRect> dots;
    // Frame coordinates of the pixels whose blocks may meet the visible part.
    const long long x0 = std::max(0LL, scale.x().pixelAt(visible.left) - frame.left);
    const long long x1 = std::min<long long>(frame.width - 1, scale.x().pixelAt(visible.right() - 1) - frame.left);
    const long long y0 = std::max(0LL, scale.y().pixelAt(visible.top) - frame.top);
    const long long y1 = std::min<long long>(frame.height - 1, scale.y().pixelAt(visible.bottom() - 1) - frame.top);
    auto dot = [&](long long x, long long y) {
        if ((x + y) % 2 != 0)
            return;
        const DeviceRect block = blockAt(scale, frame.left + x, frame.top + y).intersected(visible);
        if (!block.empty())
            dots.push_back({block, Ink::Red});
    };
    auto row = [&](long long y) {
        if (y >= y0 && y <= y1)
            for (long long x = x0; x <= x1; ++x)
                dot(x, y);
    };
    auto column = [&](long long x) {
        if (x >= x0 && x <= x1)
            for (long long y = std::max(1LL, y0); y <= std::min<long long>(frame.height - 2, y1); ++y)
                dot(x, y);
    };
    row(0);
    if (frame.height > 1)
        row(frame.height - 1);
    column(0);
    if (frame.width > 1)
        column(frame.width - 1);
    return dots;
}

Ink dashInk(long long position)
{
    return floorDiv(position, DashLength) % 2 == 0 ? Ink::Red : Ink::White;
}

// One side of the ring cut into dashes at the multiples of DashLength.
void addDashes(std::vector<InkedRect>& out, DeviceRect side, const DeviceRect& visible, bool across)
{
    side = side.intersected(visible);
    if (side.empty())
        return;
    const long long start = across ? side.left : side.top;
    const long long end = across ? side.right() : side.bottom();
    for (long long at = start; at < end;) {
        const long long next = std::min(end, (floorDiv(at, DashLength) + 1) * DashLength);
        DeviceRect dash = side;
        if (across) {
            dash.left = at;
            dash.width = next - at;
        } else {
            dash.top = at;
            dash.height = next - at;
        }
        out.push_back({dash, dashInk(at)});
        at = next;
    }
}

std::vector<InkedRect> borderRing(Rect frame, const DeviceScale& scale, const DeviceRect& visible)
{
    const DeviceRect b = scale.blockOf(frame);
    std::vector<InkedRect> ring;
    addDashes(ring, {b.left - 1, b.top - 1, b.width + 2, 1}, visible, true);
    addDashes(ring, {b.left - 1, b.bottom(), b.width + 2, 1}, visible, true);
    addDashes(ring, {b.left - 1, b.top, 1, b.height}, visible, false);
    addDashes(ring, {b.right(), b.top, 1, b.height}, visible, false);
    return ring;
}

// The tiles of one axis of a grid.
struct TileAxis {
    int offset;
    int size;
    long long step;
    int count;

    long long start(long long tile) const { return offset + tile * step; }
    long long end(long long tile) const { return start(tile) + size; }
    // The tiles whose pixels meet picture pixels p0 to p1.
    std::pair<long long, long long> meeting(long long p0, long long p1) const
    {
        return {std::max(0LL, -floorDiv(offset + size - 1 - p0, step)),
                std::min<long long>(count - 1, floorDiv(p1 - offset, step))};
    }
};

// Lines across one axis (columns when `vertical`): at each tile's first
// device pixel, and at its last where no tile begins straight after it; each
// line runs along the tiles of the other axis, in one piece where they touch.
void addTileLines(std::vector<DeviceRect>& out, const TileAxis& along, const TileAxis& across, const DeviceScale& scale,
                  const DeviceRect& visible, bool vertical)
{
    const DeviceAxis& alongScale = vertical ? scale.x() : scale.y();
    const DeviceAxis& acrossScale = vertical ? scale.y() : scale.x();
    const long long lo = vertical ? visible.left : visible.top;
    const long long hi = vertical ? visible.right() : visible.bottom();
    const long long otherLo = vertical ? visible.top : visible.left;
    const long long otherHi = vertical ? visible.bottom() : visible.right();
    const auto [first, last] = along.meeting(alongScale.pixelAt(lo), alongScale.pixelAt(hi - 1));
    const auto [otherFirst, otherLast] = across.meeting(acrossScale.pixelAt(otherLo), acrossScale.pixelAt(otherHi - 1));
    if (first > last || otherFirst > otherLast)
        return;

    std::vector<std::pair<long long, long long>> runs;  // device spans along the line
    if (across.step == across.size) {
        runs.emplace_back(acrossScale.edge(across.start(otherFirst)), acrossScale.edge(across.end(otherLast)));
    } else {
        for (long long t = otherFirst; t <= otherLast; ++t)
            runs.emplace_back(acrossScale.edge(across.start(t)), acrossScale.edge(across.end(t)));
    }
    auto addLine = [&](long long at) {
        for (const auto& [from, to] : runs)
            addClipped(out, vertical ? DeviceRect{at, from, 1, to - from} : DeviceRect{from, at, to - from, 1},
                       visible);
    };
    const bool touching = along.step == along.size;
    for (long long t = first; t <= last; ++t) {
        addLine(alongScale.edge(along.start(t)));
        if (!touching || t == along.count - 1)
            addLine(alongScale.edge(along.end(t)) - 1);
    }
}

}  // namespace

std::vector<InkedRect> frameBorder(Rect frame, const DeviceScale& scale, DeviceRect visible)
{
    if (frame.empty() || visible.empty())
        return {};
    return scale.zoom() == 1 ? borderDots(frame, scale, visible) : borderRing(frame, scale, visible);
}

std::vector<DeviceRect> pixelGridLines(int width, int height, const DeviceScale& scale, DeviceRect visible)
{
    const DeviceRect area = scale.blockOf({0, 0, width, height}).intersected(visible);
    std::vector<DeviceRect> lines;
    if (area.empty())
        return lines;
    const DeviceAxis& x = scale.x();
    const DeviceAxis& y = scale.y();
    for (long long p = std::max(1LL, x.pixelAt(area.left)); p <= x.pixelAt(area.right() - 1); ++p)
        addClipped(lines, {x.edge(p), area.top, 1, area.height}, area);
    for (long long p = std::max(1LL, y.pixelAt(area.top)); p <= y.pixelAt(area.bottom() - 1); ++p)
        addClipped(lines, {area.left, y.edge(p), area.width, 1}, area);
    return lines;
}

std::vector<DeviceRect> tileGridLines(const TileGrid& grid, const DeviceScale& scale, DeviceRect visible)
{
    std::vector<DeviceRect> lines;
    if (grid.count() == 0 || visible.empty())
        return lines;
    const TileAxis columns{grid.offset().x, grid.tileWidth(),
                           static_cast<long long>(grid.tileWidth()) + grid.spacing().x, grid.columns()};
    const TileAxis rows{grid.offset().y, grid.tileHeight(),
                        static_cast<long long>(grid.tileHeight()) + grid.spacing().y, grid.rows()};
    addTileLines(lines, columns, rows, scale, visible, true);
    addTileLines(lines, rows, columns, scale, visible, false);
    return lines;
}

}  // namespace palcut::view
