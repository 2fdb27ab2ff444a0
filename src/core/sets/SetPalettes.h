#pragma once

#include "core/cut/OutputPlan.h"
#include "core/plan/PalettePlan.h"
#include "core/regions/RegionList.h"
#include "core/sets/Animations.h"
#include "image/Bitmap.h"

#include <chrono>
#include <optional>
#include <span>
#include <vector>

namespace palcut::core {

// Which regions share a palette: none (each file its own, as a single cut
// writes it), the frames of each animation (every other region a set of
// its own), or all of them.
enum class SetPalette { File, Animation, All };

struct SetPaletteRequest {
    SetPalette palette = SetPalette::File;
    // K: the sets planned into the fewest sub-palettes of K colours; none:
    // each set's palette the union of its colours.
    std::optional<int> colors{};
    std::optional<int> first{};  // the kept-first colour, entry 0 of every palette
    std::chrono::duration<double> budget{1.0};  // for packing
};

// The regions' palettes as a plan of the palette plan's kind, its pieces the
// regions: a set's palette holds the union of its regions' colours in the
// order of their sheet index (the kept-first colour at entry 0), so that an
// index is the same colour in every frame of it; with K, the sets planned
// into the fewest sub-palettes (planPalettes), each whole in one. None for
// SetPalette::File without K: every file keeps its own palette. Throws
// PlanError naming a set whose colours are more than K (with their count),
// and as planPalettes does.
std::optional<PalettePlan> planSetPalettes(const image::Bitmap& picture, std::span<const NamedRegion> regions,
                                           std::span<const Animation> animations, const SetPaletteRequest& request);

// The output plan that writes region `region` with its palette of the plan
// (plannedOutput), at the depth `choice` asks for when it has one. Throws
// OutputError when the palette does not fit that depth.
OutputPlan setOutputPlan(const PalettePlan& plan, std::size_t region, const OutputChoice& choice);

}  // namespace palcut::core
